#pragma once
#include <windows.h>

#include "drivers/component_status.h"

// Which archive commands are offered follows from this small record alone.
struct ArchiveCommandContext {
    bool archiveOpen;
    int formatId;         // FormatId of the open archive (12: listed by a plug-in).
    bool selfExtracting;  // The open archive is already a self-extracting program.
    const ComponentStatusRecord* components;
};

struct ArchiveCommandState {
    bool closeArchive;   // 40010
    bool extractAll;     // 40007
    bool makeSfx;        // 40027
    bool recompress;     // 40046
    bool test;           // 40052
    bool deleteMembers;  // 40096, list pop-up
    bool viewModes;      // 40065 to 40068
};

ArchiveCommandState ComputeArchiveCommandState(const ArchiveCommandContext& context);
// Enables or greys the commands in the main menu, the list pop-up of the
// context menus (when given) and the toolbar.
void ApplyArchiveCommandState(HWND window, HMENU contextMenus, const ArchiveCommandState& state);

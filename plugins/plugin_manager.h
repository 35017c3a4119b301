#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "drivers/archive_entry.h"

// The registered plug-ins in the order the folder search found them, by file
// name without folder. Filled once at start-up; a plug-in's number is its slot.
constexpr int PluginTableCapacity = 6;
constexpr int PluginSlotSize = 64;
struct PluginTableRecord {
    char fileNames[PluginTableCapacity][PluginSlotSize];
    int8_t count;
};
static_assert(sizeof(PluginTableRecord::fileNames) == PluginTableCapacity * 64, "six 64-byte slots");
extern PluginTableRecord PluginTable;

// The plug-in that listed the current archive; meaningful while its FormatId is
// the plug-in format.
extern int8_t PluginOwner;

// Finds the plug-ins in ProgramFolder's "plugin" folder, registers them and
// fills the plug-in pop-up of the menu bar. Called once by start-up.
void ScanPlugins(HWND mainWindow, HMENU pluginMenu);

// The information box: version and name of every registered plug-in.
void ShowPluginInfo(HWND mainWindow);

// Runs plug-in `number`'s menu call with the main window hidden meanwhile; the
// call is told whether an archive is open and its path.
void RunPluginMenu(HWND mainWindow, int number, HMENU pluginMenu, bool archiveOpen, const char* archivePath);

// Offers a file that no format driver could list to the plug-ins. A plug-in that
// takes it fills `entries` from the start and leaves its name in the record just
// after the last one; the answer is that count, or -1 when no plug-in takes it.
int32_t ListWithPlugins(HWND window, const char* path, ArchiveEntry* entries);

// Extracts from an archive that a plug-in listed (FormatId 12) as the `count`
// records of `entries`: the destination ends with a backslash and exists, the
// member list is what a driver's Extract gets, and a list handed to the
// plug-in is at most `listCapacity` bytes. Chosen members whose names could
// lead outside the destination are not handed to the plug-in; the user is told
// which. 0 success, 1 the plug-in cannot be loaded or cannot extract or members
// were left out, else the plug-in's own result.
int32_t ExtractListedByPlugin(HWND window, const char* archivePath, const char* destination, const char* memberList,
                              const ArchiveEntry* entries, int count, size_t listCapacity);

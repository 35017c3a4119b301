#pragma once
#include <windows.h>

#include "drivers/component_status.h"

// The program's version as the About box shows it.
extern const char ProgramVersionText[];

// One row of the About box: the value field's control, the component it shows
// and the name shown beside it ("【unlha32.dll】": brackets mark the Common
// Archiver API libraries).
struct AboutField {
    int control;
    ComponentId component;
    const char* label;
};
// The 22 fields in their order on screen, top to bottom.
extern const AboutField AboutFields[ComponentCount];

// The About box (dialog 104), modal to the owner: the program's version and, for
// every outside component, the text start-up stored in ComponentStatus or
// "----". Nothing is probed again. Any command or mouse click closes it; gives
// the dialog's result (0, or -1 when it could not be shown).
INT_PTR ShowAboutBox(HWND owner);

#pragma once
#include <windows.h>

#include "dragdrop/drop_target.h"

// The main window's side of the drop target (its message 0x8064): which drags
// it accepts, the folder tree following the cursor, the drop menu, and what a
// drop does.

// Handles one drag event; sets the notification's effect. Always gives 0.
LRESULT HandleDropNotification(HWND window, WPARAM kind, DropNotification* notification);

// The millisecond clock of the hover pauses over the tree; GetTickCount by
// default, tests replace it.
extern DWORD (*DropTickCount)();
// Shows the drop menu at a screen position and gives the chosen command (0
// when dismissed); the real pop-up by default, tests replace it.
extern UINT (*TrackDropMenu)(HWND window, HMENU menu, POINT at);

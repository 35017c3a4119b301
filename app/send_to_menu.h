#pragma once
#include <windows.h>

#include <cstddef>

// The owner-drawn "送る" pop-up of the list's context menu: the user's SendTo
// folder as a menu, target n with command 240 + n.

constexpr int SendToTargetCapacity = 64;
struct SendToTargetTable {
    char paths[SendToTargetCapacity][MAX_PATH];  // Full paths in the order found.
    int count;
};
extern SendToTargetTable SendToTargets;

// Fills the pop-up from the user's SendTo folder (start-up, once).
void BuildSendToMenu(HMENU sendToMenu);
// Walks `folder` ("*.*", names beginning with "." skipped): each file becomes an
// owner-drawn item appended to `menu` and a target of `targets`; each folder a
// sub-pop-up named after it, inserted before the file items and filled the
// same way. Stops when the table is full. Gives the number of targets.
int FillSendToMenu(HMENU menu, const char* folder, SendToTargetTable* targets);

// The text an item shows: the target's file name without the text from its
// last point.
void SendToItemText(const char* path, char* destination, size_t capacity);
// WM_MEASUREITEM and WM_DRAWITEM of the main window: true when the item was a
// "送る" target.
bool MeasureSendToItem(HWND window, MEASUREITEMSTRUCT* item);
bool DrawSendToItem(const DRAWITEMSTRUCT* item);

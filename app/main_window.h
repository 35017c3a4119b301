#pragma once
#include <windows.h>

#include <cstdint>

#include "common/main_window_state.h"

// The program's one top-level window (class "Pakelo"): its class, its creation
// and its window procedure. Its handle and busy state are in
// common/main_window_state.h.

extern const char MainWindowClassName[];  // "Pakelo"

// Registers the class: redraw on both resizes, icon 101, the west-east sizing
// cursor (the only uncovered client area is the splitter), no background
// brush, menu 103. false when registration fails.
bool RegisterMainWindowClass(HINSTANCE instance);
void UnregisterMainWindowClass(HINSTANCE instance);
// Creates the main window, not yet shown, at MainWindowRect.
HWND CreateMainWindow(HINSTANCE instance);

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Places the children for a client area of width x height (toolbar, the line
// under it, tree, splitter, list, status bar) from the view settings.
void LayoutMainWindow(HWND window, int width, int height);
// Lays the children out again for the current client size: two size messages,
// the first one pixel narrower, so that every child repaints.
void RelayoutMainWindow(HWND window);

// The close path (close request or end of the session): takes the column
// layout and window state back into Settings, saves the toolbar layout,
// destroys the main window and the context menus.
void CloseMainWindow(HWND window);

// Menu and toolbar commands (the low word of WM_COMMAND's wParam).
void RunMenuCommand(HWND window, int command);

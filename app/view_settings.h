#pragma once
#include <windows.h>

// The view settings applied to the main window's children and taken back from
// them.

// Creates the main window's children from the view settings: the line under
// the toolbar, the splitter, the member list, the folder tree, the status bar
// and the toolbar.
void CreateChildWindows(HWND mainWindow);
// Sets the View menu's check marks (and the flat toolbar item's grey state)
// from the view settings.
void ApplyMenuChecks();

// The list view's window style for a ListViewMode (1 icons, 2 small icons,
// 3 list, 4 details); an unknown mode gives details.
DWORD ListViewModeStyle(int listViewMode);
// The menu command of a ListViewMode (40065 to 40068); details for an unknown mode.
int ListViewModeCommand(int listViewMode);

// At close: the column widths and order when the list shows columns (details
// and list mode, the style's lowest bit), and the maximised and minimised state.
void TakeBackViewSettings(HWND mainWindow);

#pragma once
#include <windows.h>
#include <commctrl.h>

// The main window's toolbar (child IDC_TOOLBAR): its buttons come from
// "Pakelo.tob" and the button table (settings/toolbar_layout.h).

// Creates the toolbar as the last of the main window's children: visible when
// ShowToolbar is 1, labelled when ToolbarText is 1, flat when FlatToolbar is 1.
HWND CreateToolbar(HWND mainWindow);
// Sets or clears the flat style and redraws the toolbar.
void SetToolbarFlat(HWND mainWindow, int flat);
// Writes the toolbar's buttons, left to right, to "Pakelo.tob". Called when the
// main window closes, before it is destroyed.
void SaveToolbarLayout(HWND mainWindow);
// The View menu's toolbar commands. Each inverts its setting.
// "ツールバーを表示": the check mark follows, the toolbar is shown or hidden, and
// " フラットツールバーを使用" is greyed while it is hidden. The caller lays the
// window out again.
void ToggleToolbarShown(HWND mainWindow);
// " フラットツールバーを使用": the check mark and the toolbar's style follow.
void ToggleFlatToolbar(HWND mainWindow);
// " ツールバーに文字を表示": the labels are added only when the toolbar is made,
// so the user is told that the change works from the next start, and the check
// mark too changes only then.
void ToggleToolbarText(HWND mainWindow);
// Opens the toolbar's customise dialog (modal).
void CustomizeToolbar(HWND mainWindow);
// Replaces the toolbar's buttons by the twenty table entries in table order.
void ResetToolbar(HWND toolbar);

// The main window's WM_NOTIFY for the toolbar and its tooltips: the extract
// button's drop-down, the customise dialog's questions and the tooltip texts
// (the texts of the menu items with the same commands). Returns true when the
// notification was the toolbar's; *result is then the window procedure's answer.
bool HandleToolbarNotify(HWND mainWindow, NMHDR* header, LRESULT* result);

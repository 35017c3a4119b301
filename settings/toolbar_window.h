#pragma once
#include <windows.h>

// The toolbar window (child 103 of the main window).

// Creates the toolbar with tooltips, Alt-dragging of buttons and the
// user-customisable style, the thirteen 16 x 16 pictures and its buttons;
// visible only when ShowToolbar is 1. Called at the end of CreateChildWindows.
HWND CreateToolbar(HWND mainWindow);
// Sets or clears the flat style and redraws the toolbar.
void SetToolbarFlat(HWND mainWindow, int flat);
// Keeps the toolbar's buttons for the next start; called by the close path.
void SaveToolbarLayout(HWND mainWindow);

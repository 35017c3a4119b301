#pragma once
#include <windows.h>

// The main window's WM_NOTIFY: the list's header, the toolbar (and its
// tooltips), the member list and the folder tree, tested in that order.
LRESULT HandleMainWindowNotify(HWND window, NMHDR* header);

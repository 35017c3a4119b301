#pragma once
#include <windows.h>

// The main window's side of a drag out of it: starting the drag from the list
// or the tree, and answering the data object's requests (message 0x8065).

// Drags the selected list rows (fromTree false) or the tree's current folder
// out of the window, while an archive is open and the window is free. The
// window is free again when the posted button release arrives.
void DragMembersOut(HWND window, bool fromTree);

// A data request for `format`: stores the DROPFILES block of the dragged
// members' paths in the WorkFolder into *result, or null when there is no
// data (another format, no drag running, nothing to drag). The first request
// made with both mouse buttons up is the drop: the members are extracted
// then, once per drag. Always gives 0.
LRESULT HandleDragRequest(HWND window, UINT format, HGLOBAL* result);

// Whether a mouse button is held (the drop has not happened yet); the
// system's button state by default, tests replace it.
extern bool (*DragButtonsDown)();

#pragma once
#include <windows.h>
#include <ole2.h>

// Dragging members out of the main window. The OLE objects know nothing of
// archives: the data object asks the window for the data with a synchronous
// message (wParam the clipboard format, lParam the address of an HGLOBAL the
// window always stores into: the block, or null for no data).

// The data object of a drag: one format, CF_HDROP in global memory. No
// reference taken yet; null when memory is short.
IDataObject* CreateDragDataObject(HWND window, UINT message);
// An enumerator over a copy of `formats`, starting at `position`, holding the
// parent for as long as it lives (each of its references is one of the
// parent's too). One reference taken; null when memory is short.
IEnumFORMATETC* CreateFormatEnumerator(IUnknown* parent, const FORMATETC* formats, int count, int position);
// The drop source: the drag goes on while `startButton` (MK_LBUTTON or
// MK_RBUTTON) is held, drops when it is let go, ends on Escape. No reference
// taken yet; null when memory is short.
IDropSource* CreateDragSource(DWORD startButton, DWORD keyState);

// Runs OLE's modal drag loop with a new data object asking `window` through
// `message`. Gives the drop effect when the drag ended with a drop, else -1
// (also when the objects could not be made).
int StartDrag(HWND window, UINT message, DWORD allowedEffects);

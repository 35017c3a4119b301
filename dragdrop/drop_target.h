#pragma once
#include <windows.h>
#include <ole2.h>

#include <cstddef>

// The main window as an OLE drop target. The object turns each drag event
// into one synchronous message to the window, carrying a DropNotification;
// the window answers by setting its effect.

// The event kinds, the message's wParam.
constexpr WPARAM DropEventEnter = 0;
constexpr WPARAM DropEventOver = 1;
constexpr WPARAM DropEventLeave = 2;
constexpr WPARAM DropEventDrop = 3;

// One drag event as the window sees it (the message's lParam). Valid only
// while the message is handled.
struct DropNotification {
    const POINTL* point;      // Cursor in screen coordinates; null for leave.
    DWORD effect;             // The window's answer: DROPEFFECT_NONE or DROPEFFECT_COPY.
    DWORD keyState;           // MK_LBUTTON, MK_RBUTTON, MK_SHIFT, MK_CONTROL, MK_MBUTTON, MK_ALT.
    UINT format;              // CF_HDROP when the data object delivered a file list, else 0.
    HDROP fileList;           // The file list when format is CF_HDROP; the drop target frees it.
    IDataObject* dataObject;  // The event's data object; null for over and leave.
};
// Four-byte fields on 32-bit Windows; on x86-64 the pointers and the handle take
// eight bytes each and sit on eight-byte boundaries.
static_assert(sizeof(void*) == 4 ? sizeof(DropNotification) == 24 : sizeof(DropNotification) == 40,
              "DropNotification: 24 bytes on 32-bit, 40 on 64-bit");
static_assert(offsetof(DropNotification, effect) == sizeof(void*) &&
                  offsetof(DropNotification, format) == sizeof(void*) + 8 &&
                  offsetof(DropNotification, fileList) == (sizeof(void*) == 4 ? 16 : 24) &&
                  offsetof(DropNotification, dataObject) == (sizeof(void*) == 4 ? 20 : 32),
              "DropNotification field offsets");

// A new drop target for the window with no reference taken yet (the first
// AddRef, or the registration, takes one); it accepts CF_HDROP only. Null when
// memory is short.
IDropTarget* CreateWindowDropTarget(HWND window, UINT message);

// Registers the window as an OLE drop target whose events arrive as the
// synchronous message `message`. 1 registered, 0 not.
int RegisterWindowDropTarget(HWND window, UINT message);
// Revokes the registration made for the window (and releases the object);
// nothing when there is none.
void RevokeWindowDropTarget(HWND window);

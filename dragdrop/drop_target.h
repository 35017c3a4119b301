#pragma once
#include <windows.h>

// Registers the window as an OLE drop target whose events arrive as the
// synchronous message `message`. 1 registered, 0 not.
int RegisterWindowDropTarget(HWND window, UINT message);
// Revokes the registration made for the window (and releases the object).
void RevokeWindowDropTarget(HWND window);

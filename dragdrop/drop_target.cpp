// Dropping files on the main window is not offered yet.
#include "dragdrop/drop_target.h"

int RegisterWindowDropTarget(HWND, UINT) { return 0; }

void RevokeWindowDropTarget(HWND) {}

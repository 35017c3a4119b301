#pragma once
#include <windows.h>

#include <cstddef>

#include "drivers/capture_text.h"

// Shows an outside tool's report in the result dialog. With a capture file the
// text is read from it into `text` first (a file that cannot be opened shows
// nothing at all). Line ends are made CR LF in place; `capacity` is the size
// of `text` (65536 for the drivers' output buffers).
void ShowResultText(HWND owner, char* text, size_t capacity, const char* captureFile);

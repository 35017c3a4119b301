#pragma once
#include <windows.h>

#include <cstddef>

// The extraction dialog (resource 105, "解凍ですね") with the settings page
// "解凍編" embedded below its controls. 1 when it ended with "解凍開始": the
// page has stored its controls into Settings and `destination` holds the edit
// box's text (untested; a missing folder is made later). 0 when cancelled:
// nothing changed.
int RunExtractDialog(HWND owner, char* destination, size_t capacity);

// Where the embedded page sits in the dialog's client area, in pixels.
constexpr int ExtractPageLeft = 0;
constexpr int ExtractPageTop = 84;

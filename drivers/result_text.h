#pragma once
#include <windows.h>

#include <cstddef>

// Shows an outside tool's report in the result dialog. With a capture file the
// text is read from it into `text` first (a file that cannot be opened shows
// nothing at all). Line ends are made CR LF in place; `capacity` is the size
// of `text` (65536 for the drivers' output buffers).
void ShowResultText(HWND owner, char* text, size_t capacity, const char* captureFile);

// Reads the file into text (at most capacity - 1 bytes, cut after a whole
// character) and terminates it. False when the file cannot be opened. *cut
// tells whether the file held more than fitted.
bool ReadCaptureFile(const char* path, char* text, size_t capacity, bool* cut);

// Turns every LF not preceded by CR into CR LF, in place. When the longer text
// would not fit the capacity, the text is cut at the end of the last line that
// fits whole and the function answers false; nothing is ever written past
// capacity bytes.
bool ExpandLineBreaks(char* text, size_t capacity);

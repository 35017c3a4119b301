#pragma once
#include <cstddef>

// The report of an outside tool made ready for the result dialog.

// Reads the file into text (at most capacity - 1 bytes, cut after a whole
// character) and terminates it. False when the file cannot be opened. *cut
// tells whether the file held more than fitted.
bool ReadCaptureFile(const char* path, char* text, size_t capacity, bool* cut);

// Turns every LF not preceded by CR into CR LF, in place. When the longer text
// would not fit the capacity, the text is cut at the end of the last line that
// fits whole and the function answers false; nothing is ever written past
// capacity bytes.
bool ExpandLineBreaks(char* text, size_t capacity);

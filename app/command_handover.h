#pragma once
#include <windows.h>

#include <cstddef>
#include <string>

// The hand-over block travels between two processes of the same build; its
// layout follows the pointer size: 12 bytes on 32-bit, 24 on 64-bit Windows.
static_assert(sizeof(COPYDATASTRUCT) == 3 * sizeof(void*), "COPYDATASTRUCT is three pointer-sized slots");
static_assert(offsetof(COPYDATASTRUCT, cbData) == sizeof(void*) &&
                  offsetof(COPYDATASTRUCT, lpData) == 2 * sizeof(void*),
              "COPYDATASTRUCT field offsets");

// A second start hands its command line to the running instance with
// WM_COPYDATA: dwData 0, cbData the text's length + 1 (the terminating zero is
// sent along), lpData the text. The send waits until the receiver is done.
void HandOverCommandLine(HWND runningWindow, const char* commandLine);

// The text of a hand-over as the receiver may use it: at most cbData bytes, cut
// at the first zero byte. The sender's terminating zero is not trusted, so a
// block without one still gives a terminated text.
std::string HandedOverText(const COPYDATASTRUCT* data);

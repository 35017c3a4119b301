#pragma once
#include <windows.h>

#include <initializer_list>

// Keyboard and mouse input for a window of any process, sent through the
// system's input queue: accelerator tables, key states and the controls' own
// mouse handling see it as a user's input.

// Makes the window the foreground window; false when the system does not
// report it as such within the time. This thread's messages are dispatched meanwhile.
bool BringToForeground(HWND window, int timeoutMilliseconds);
// Presses the keys in order and releases them in reverse order, so that
// {VK_CONTROL, 'O'} is Ctrl+O. Goes to the foreground window.
void PressKeys(std::initializer_list<WORD> keys);
// Moves the cursor to the point (screen coordinates) and clicks the right button there.
void RightClickAt(POINT screenPoint);

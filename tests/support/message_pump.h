#pragma once
#include <functional>

// Dispatching this thread's messages while a test waits.

// Dispatches the messages that arrive during `milliseconds` (0: those waiting now).
void PumpMessages(int milliseconds = 0);
// Dispatches messages until `done` gives true or the time is up; gives done().
bool PumpUntil(const std::function<bool()>& done, int timeoutMilliseconds);
// The pumps take a quit message from the queue like any other and remember it
// here (a window that posts it on WM_DESTROY has ended its message loop).
bool QuitMessageSeen();
void ForgetQuitMessage();

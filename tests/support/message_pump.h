#pragma once
#include <functional>

// Dispatching this thread's messages while a test waits.

// Dispatches the messages that arrive during `milliseconds` (0: those waiting
// now). A fixed time only for what a test cannot observe (that nothing more
// happens); for anything it can see, WaitFor.
void PumpMessages(int milliseconds = 0);
// Dispatches messages until `done` gives true or the time is up; gives done().
// Also for state of other processes (their windows, files they write).
bool WaitFor(const std::function<bool()>& done, int timeoutMilliseconds);
// The pumps take a quit message from the queue like any other and remember it
// here (a window that posts it on WM_DESTROY has ended its message loop).
bool QuitMessageSeen();
void ForgetQuitMessage();

#pragma once
#include <windows.h>

// Progress of the loops that build the views. With a progress bar (and the
// opening progress dialog) every step dispatches one pending message so that the
// window stays responsive and the dialog's cancel button is heard.
struct ViewProgress {
    HWND dialog;  // The opening progress dialog, or null.
    HWND bar;     // Its progress bar (range 0 to 100), or null.
};

// Dispatches at most one pending message of this thread. A quit request is put
// back so that the main loop still sees it; dialog messages go through the
// dialog when one is given. Looking into the queue is a round trip to the
// window server under Wine (tens of microseconds, more than a whole comparison
// of a sort), so the queue is looked at once per DispatchInterval at most; a
// message still waits no longer than that.
void DispatchOnePendingMessage(HWND dialog);
constexpr DWORD DispatchIntervalMs = 10;
// The next DispatchOnePendingMessage looks into the queue whatever the interval
// (a build starts with this, so that a waiting cancel is heard at its first step).
void ResetDispatchInterval();

// One step of a loop over the entries: without a progress bar nothing happens
// and the result is true. Otherwise one message is dispatched, the result is
// false when the user has asked to cancel, and the bar moves to `position`
// (at most once per BarIntervalMs; FinishViewProgress catches up).
bool ViewProgressStep(const ViewProgress* progress, int position);
constexpr DWORD BarIntervalMs = 50;
// Moves the bar to the position the last step reached, if it is not there.
void FinishViewProgress(const ViewProgress* progress);

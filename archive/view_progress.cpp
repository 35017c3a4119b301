#include "archive/view_progress.h"

#include <commctrl.h>

#include "common/shared_dialogs.h"

static DWORD lastLook;
static bool lookNow = true;
// The bar and position last set, and the position the steps have reached
// since. A bar repaints itself at once for every new position (a round trip to
// the window server each, about a millisecond under Wine), so a build moves it
// at most once per BarIntervalMs and brings it up to date at its end.
static HWND lastBar;
static int lastPosition = -1;
static int reachedPosition = -1;
static DWORD lastMove;

void ResetDispatchInterval() {
    lookNow = true;
    lastBar = nullptr;
    lastPosition = -1;
    reachedPosition = -1;
}

static void MoveBar(HWND bar, int position, DWORD now) {
    SendMessageA(bar, PBM_SETPOS, (WPARAM)position, 0);
    lastBar = bar;
    lastPosition = position;
    lastMove = now;
}

void DispatchOnePendingMessage(HWND dialog) {
    DWORD now = GetTickCount();
    if (!lookNow && now - lastLook < DispatchIntervalMs) return;
    lookNow = false;
    lastLook = now;
    MSG message;
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) return;
    if (message.message == WM_QUIT) {
        // The loop that owns the quit request is further out; hand it back.
        PostQuitMessage((int)message.wParam);
        return;
    }
    if (dialog && IsDialogMessageA(dialog, &message)) return;
    TranslateMessage(&message);
    DispatchMessageA(&message);
}

bool ViewProgressStep(const ViewProgress* progress, int position) {
    if (!progress || (!progress->dialog && !progress->bar)) return true;
    DispatchOnePendingMessage(progress->dialog);
    if (CancelRequested) return false;
    if (!progress->bar) return true;
    reachedPosition = position;
    if (progress->bar != lastBar) {
        MoveBar(progress->bar, position, GetTickCount());
        return true;
    }
    if (position == lastPosition) return true;
    DWORD now = GetTickCount();
    if (now - lastMove >= BarIntervalMs) MoveBar(progress->bar, position, now);
    return true;
}

void FinishViewProgress(const ViewProgress* progress) {
    if (!progress || !progress->bar || reachedPosition < 0) return;
    if (progress->bar != lastBar || reachedPosition != lastPosition)
        MoveBar(progress->bar, reachedPosition, GetTickCount());
}

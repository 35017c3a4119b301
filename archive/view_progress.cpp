#include "archive/view_progress.h"

#include <commctrl.h>

#include "common/shared_dialogs.h"

static DWORD lastLook;
static bool lookNow = true;
// The bar and position last set: a loop over 32,767 entries moves the bar a
// hundred times, and is not to send it the same position at every step.
static HWND lastBar;
static int lastPosition = -1;

void ResetDispatchInterval() {
    lookNow = true;
    lastBar = nullptr;
    lastPosition = -1;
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
    if (progress->bar && (progress->bar != lastBar || position != lastPosition)) {
        SendMessageA(progress->bar, PBM_SETPOS, (WPARAM)position, 0);
        lastBar = progress->bar;
        lastPosition = position;
    }
    return true;
}

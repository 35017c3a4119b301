#include "archive/view_progress.h"

#include <commctrl.h>

#include "archive/shared_dialogs.h"

static DWORD lastLook;
static bool lookNow = true;

void ResetDispatchInterval() { lookNow = true; }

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
    if (progress->bar) SendMessageA(progress->bar, PBM_SETPOS, (WPARAM)position, 0);
    return true;
}

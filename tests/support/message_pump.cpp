#include "tests/support/message_pump.h"

#include <windows.h>

static bool QuitSeen = false;

static void DispatchWaiting() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            QuitSeen = true;
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void PumpMessages(int milliseconds) {
    DWORD start = GetTickCount();
    do {
        DispatchWaiting();
        DWORD elapsed = GetTickCount() - start;
        if ((int)elapsed >= milliseconds) break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - elapsed, QS_ALLINPUT);
    } while (true);
}

bool WaitFor(const std::function<bool()>& done, int timeoutMilliseconds) {
    DWORD start = GetTickCount();
    while (true) {
        DispatchWaiting();
        if (done()) return true;
        DWORD elapsed = GetTickCount() - start;
        if ((int)elapsed >= timeoutMilliseconds) return done();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

bool QuitMessageSeen() { return QuitSeen; }

void ForgetQuitMessage() { QuitSeen = false; }

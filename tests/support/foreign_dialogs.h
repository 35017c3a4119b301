#pragma once
#include <windows.h>

#include <string>

// Message boxes and dialogs ("#32770") of another process, for end-to-end tests.
struct ForeignDialog {
    HWND window = nullptr;
    std::string caption;
    std::string text;   // The message box's control 0xFFFF, "" when there is none.
    HWND owner = nullptr;
};

// Waits for a visible dialog of the process; false when none shows within the
// time. This thread's messages are dispatched meanwhile.
bool WaitForForeignDialog(DWORD processId, int timeoutMilliseconds, ForeignDialog* dialog);
// Presses a button of the dialog (posted WM_COMMAND, as a click sends).
void PressForeignButton(const ForeignDialog& dialog, int button);

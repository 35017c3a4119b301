#include "tests/support/foreign_dialogs.h"

#include "tests/support/message_pump.h"
#include "tests/support/program_runner.h"
#include "tests/support/remote_controls.h"

struct DialogSearch {
    DWORD processId;
    HWND found;
};

static BOOL CALLBACK MatchDialog(HWND window, LPARAM parameter) {
    DialogSearch* search = (DialogSearch*)parameter;
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    char className[32] = {};
    GetClassNameA(window, className, sizeof className);
    if (processId != search->processId || !IsWindowVisible(window) || lstrcmpA(className, "#32770") != 0) return TRUE;
    search->found = window;
    return FALSE;
}

bool WaitForForeignDialog(DWORD processId, int timeoutMilliseconds, ForeignDialog* dialog) {
    DialogSearch search = {processId, nullptr};
    WaitFor(
        [&] {
            EnumWindows(MatchDialog, (LPARAM)&search);
            return search.found != nullptr;
        },
        timeoutMilliseconds);
    if (!search.found) return false;
    dialog->window = search.found;
    dialog->caption = WindowTextOf(search.found);
    HWND text = GetDlgItem(search.found, 0xFFFF);
    dialog->text = text ? WindowTextOf(text) : "";
    dialog->owner = GetWindow(search.found, GW_OWNER);
    return true;
}

void PressForeignButton(const ForeignDialog& dialog, int button) {
    PostMessageA(dialog.window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), (LPARAM)GetDlgItem(dialog.window, button));
}

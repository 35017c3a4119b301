#include "tests/support/property_sheets.h"

#include <commctrl.h>
#include <prsht.h>

#include <map>
#include <utility>

#include "tests/support/dialog_robot.h"

static std::map<UINT_PTR, std::pair<HWND, std::function<int(HWND)>>> WaitingSheets;

// A thread timer is dispatched by the sheet's modal loop, which only runs after
// the sheet's initialisation.
static void CALLBACK RunWhenReady(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    auto found = WaitingSheets.find(timer);
    if (found == WaitingSheets.end()) return;
    auto waiting = std::move(found->second);
    WaitingSheets.erase(found);
    if (!IsWindow(waiting.first)) return;
    int button = waiting.second(waiting.first);
    if (button) PostDialogButton(waiting.first, button);
}

void WhenSheetReady(HWND sheet, std::function<int(HWND sheet)> action) {
    UINT_PTR timer = SetTimer(nullptr, 0, 1, RunWhenReady);
    if (timer) WaitingSheets[timer] = {sheet, std::move(action)};
}

HWND ShowSheetPage(HWND sheet, int index) {
    SendMessageA(sheet, PSM_SETCURSEL, index, 0);
    return (HWND)SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0);
}

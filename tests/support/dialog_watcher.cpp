#include "tests/support/dialog_watcher.h"

#include <algorithm>
#include <cstring>

static DialogWatcher* activeWatcher = nullptr;

std::string WindowText(HWND window) {
    int length = GetWindowTextLengthA(window);
    std::string text(length + 1, '\0');
    int got = GetWindowTextA(window, &text[0], length + 1);
    text.resize(got > 0 ? got : 0);
    return text;
}

bool IsOwnDialog(HWND window) {
    if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) return false;
    char className[32] = "";
    GetClassNameA(window, className, sizeof className);
    return strcmp(className, "#32770") == 0;
}

DialogWatcher::DialogWatcher(Handler handler) : handler_(std::move(handler)) {
    activeWatcher = this;
    hook_ = SetWindowsHookExA(WH_CBT, HookProc, nullptr, GetCurrentThreadId());
}

DialogWatcher::~DialogWatcher() {
    if (hook_) UnhookWindowsHookEx(hook_);
    if (activeWatcher == this) activeWatcher = nullptr;
}

std::string DialogWatcher::Describe() const {
    std::string text;
    for (const SeenDialog& dialog : seen_) text += "[" + dialog.caption + "|" + dialog.messageText + "] ";
    return text.empty() ? "(nothing shown)" : text;
}

void DialogWatcher::Answer(HWND window) {
    if (!IsOwnDialog(window)) return;
    // A dialog may be activated more than once; answer it the first time only.
    if (std::find(answered_.begin(), answered_.end(), window) != answered_.end()) return;
    answered_.push_back(window);
    SeenDialog dialog;
    dialog.caption = WindowText(window);
    HWND text = GetDlgItem(window, 0xFFFF);
    dialog.isMessageBox = text != nullptr;
    dialog.messageText = text ? WindowText(text) : "";
    seen_.push_back(dialog);
    int command = handler_ ? handler_(window) : IDOK;
    if (command) PostMessageA(window, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0);
}

LRESULT CALLBACK DialogWatcher::HookProc(int code, WPARAM wParam, LPARAM lParam) {
    DialogWatcher* watcher = activeWatcher;
    if (code == HCBT_ACTIVATE && watcher) watcher->Answer((HWND)wParam);
    if (code == HCBT_DESTROYWND && watcher) {
        // A handle may be given to a later window once this one is gone.
        auto& answered = watcher->answered_;
        answered.erase(std::remove(answered.begin(), answered.end(), (HWND)wParam), answered.end());
    }
    return CallNextHookEx(watcher ? watcher->hook_ : nullptr, code, wParam, lParam);
}

#include "tests/support/dialog_robot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

static DialogRobot* ActiveRobot = nullptr;
static HHOOK CbtHook = nullptr;
// Dialogs already answered: one that is activated again (after a nested box
// closes, say) is left alone.
static std::set<HWND> AnsweredDialogs;

std::string WindowText(HWND window) {
    int length = GetWindowTextLengthA(window);
    if (length <= 0) return "";
    std::string text(length + 1, '\0');
    int got = GetWindowTextA(window, &text[0], length + 1);
    text.resize(got > 0 ? got : 0);
    return text;
}

std::string DialogCaption(HWND dialog) { return WindowText(dialog); }

std::string MessageBoxText(HWND dialog) {
    HWND control = GetDlgItem(dialog, 0xFFFF);
    return control ? WindowText(control) : "";
}

bool IsOwnDialog(HWND window) {
    if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) return false;
    char className[32] = "";
    GetClassNameA(window, className, sizeof className);
    return strcmp(className, "#32770") == 0;
}

void PostDialogButton(HWND dialog, int button) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), (LPARAM)GetDlgItem(dialog, button));
}

int DismissButton(HWND dialog) {
    for (int button : {IDCANCEL, IDNO, IDOK})
        if (GetDlgItem(dialog, button)) return button;
    return IDCANCEL;
}

static void CloseUnexpected(HWND dialog, const RobotDialog& dialogSeen, const char* why) {
    ADD_FAILURE() << why << ": caption \"" << dialogSeen.caption << "\", text \"" << dialogSeen.text << "\"";
    PostDialogButton(dialog, DismissButton(dialog));
}

// Dialogs that showed while no robot ran, by the timer that looks at them again.
static std::map<UINT_PTR, HWND> UnattendedDialogs;
static const UINT UnattendedGraceMilliseconds = 1000;

static void CALLBACK CheckUnattended(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    auto found = UnattendedDialogs.find(timer);
    if (found == UnattendedDialogs.end()) return;
    HWND dialog = found->second;
    UnattendedDialogs.erase(found);
    if (!IsWindow(dialog) || !IsWindowVisible(dialog)) return;  // Somebody answered it.
    RobotDialog dialogSeen{DialogCaption(dialog), MessageBoxText(dialog), 0};
    CloseUnexpected(dialog, dialogSeen, "dialog while no DialogRobot runs");
}

// Another hook of the test (or the test itself) may be answering the dialog, so
// it gets a moment before it counts as forgotten. The thread timer runs in the
// dialog's own message loop.
static void WatchUnattended(HWND dialog) {
    UINT_PTR timer = SetTimer(nullptr, 0, UnattendedGraceMilliseconds, CheckUnattended);
    if (timer) UnattendedDialogs[timer] = dialog;
}

static LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam) {
    HWND window = (HWND)wParam;
    if (code == HCBT_DESTROYWND) {
        AnsweredDialogs.erase(window);
    } else if (code == HCBT_ACTIVATE && IsOwnDialog(window) && !AnsweredDialogs.count(window)) {
        AnsweredDialogs.insert(window);
        if (ActiveRobot)
            ActiveRobot->Activated(window);
        else
            WatchUnattended(window);
    }
    return CallNextHookEx(CbtHook, code, wParam, lParam);
}

// The hook is set when the program starts, on its main thread (the one that
// runs the tests), so that even a test without a robot cannot hang on a dialog.
static bool InstallHook() {
    if (!CbtHook) CbtHook = SetWindowsHookExA(WH_CBT, CbtProc, nullptr, GetCurrentThreadId());
    return CbtHook != nullptr;
}
static const bool HookInstalled = InstallHook();

DialogRobot::DialogRobot() : previous(ActiveRobot) {
    InstallHook();
    ActiveRobot = this;
}

DialogRobot::~DialogRobot() {
    for (const Step& step : steps)
        ADD_FAILURE() << "no dialog came for the scripted step"
                      << (step.caption.empty() ? "" : " with caption \"" + step.caption + "\"");
    for (size_t index : unlooked)
        ADD_FAILURE() << "dialog answered but never looked at by the test: caption \"" << seen[index].caption
                      << "\", text \"" << seen[index].text << "\"";
    ActiveRobot = previous;
}

void DialogRobot::Answer(int button, const std::string& caption, const std::string& text) {
    steps.push_back(Step{button, caption, text, nullptr});
}

void DialogRobot::Handle(DialogHandler handler, const std::string& caption) {
    steps.push_back(Step{0, caption, "", std::move(handler)});
}

void DialogRobot::AnswerEverything(int button) {
    answersEverything = true;
    everything = Step{button, "", "", nullptr};
}

void DialogRobot::AnswerEverything(DialogHandler handler) {
    answersEverything = true;
    everything = Step{0, "", "", std::move(handler)};
}

const std::vector<RobotDialog>& DialogRobot::Seen() const {
    unlooked.clear();
    return seen;
}

std::string DialogRobot::Describe() const {
    std::string text;
    for (const RobotDialog& dialog : seen) text += "[" + dialog.caption + "|" + dialog.text + "] ";
    return text.empty() ? "(no dialog)" : text;
}

void DialogRobot::Activated(HWND dialog) {
    RobotDialog dialogSeen{DialogCaption(dialog), MessageBoxText(dialog), 0};
    Step step;
    bool fromEverything = false;
    if (!steps.empty()) {
        const Step& next = steps.front();
        bool matches = (next.caption.empty() || next.caption == dialogSeen.caption) &&
                       (next.text.empty() || next.text == dialogSeen.text);
        if (!matches && !answersEverything) {
            seen.push_back(dialogSeen);
            CloseUnexpected(dialog, dialogSeen,
                            ("dialog other than the scripted one (caption \"" + next.caption + "\")").c_str());
            return;
        }
        if (matches) {
            step = next;
            steps.erase(steps.begin());
        } else {
            step = everything;
            fromEverything = true;
        }
    } else if (answersEverything) {
        step = everything;
        fromEverything = true;
    } else {
        seen.push_back(dialogSeen);
        CloseUnexpected(dialog, dialogSeen, "unexpected dialog");
        return;
    }
    int button = step.handler ? step.handler(dialog) : step.button;
    dialogSeen.answer = button;
    seen.push_back(dialogSeen);
    if (fromEverything) unlooked.push_back(seen.size() - 1);
    if (button) PostDialogButton(dialog, button);
}

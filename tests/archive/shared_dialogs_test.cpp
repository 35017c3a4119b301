// The three uses of the shared dialog: opening progress, result text, question.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "common/shared_dialogs.h"
#include "drivers/password_prompt.h"
#include "resources/pakelo/resource_ids.h"
#include "tests/support/dialog_robot.h"

static RECT ClientRectOf(HWND dialog, int id) {
    RECT rect = {};
    HWND control = GetDlgItem(dialog, id);
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, dialog, (POINT*)&rect, 2);
    return rect;
}

static bool Visible(HWND dialog, int id) {
    return (GetWindowLongA(GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0;
}

static void PumpPending() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

struct ProgressProbe {
    std::string caption, staticText, buttonText;
    RECT button;
    bool cancelVisible, editVisible, progressVisible;
    bool clickCancel;
    int cancelSeenAfterPump;
};

static void ProbeBuild(HWND dialog, HWND mainWindow, HWND progressBar, void* context) {
    ProgressProbe* probe = (ProgressProbe*)context;
    probe->caption = WindowText(dialog);
    probe->staticText = WindowText(GetDlgItem(dialog, IDC_SHARED_STATIC));
    probe->buttonText = WindowText(GetDlgItem(dialog, IDOK));
    probe->button = ClientRectOf(dialog, IDOK);
    probe->cancelVisible = Visible(dialog, IDCANCEL);
    probe->editVisible = Visible(dialog, IDC_SHARED_EDIT);
    probe->progressVisible = Visible(dialog, IDC_SHARED_PROGRESS);
    SendMessageA(progressBar, PBM_SETPOS, 50, 0);
    if (probe->clickCancel) {
        // A click on "中止" arrives as the build dispatches pending messages.
        PostMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    }
    for (int step = 0; step < 20 && !CancelRequested; ++step) {
        PumpPending();
        Sleep(5);
    }
    probe->cancelSeenAfterPump = CancelRequested;
}

TEST(OpeningProgress, ShowsTheArchiveAndFinishes) {
    ProgressProbe probe = {};
    DialogRobot robot;
    robot.Handle([](HWND) { return 0; });
    EXPECT_EQ(ShowOpeningProgress(nullptr, "C:\\data\\a.lzh", ProbeBuild, &probe), 1);
    EXPECT_EQ(probe.caption, "C:\\data\\a.lzh");
    EXPECT_EQ(probe.staticText, "書庫を開いています....");
    EXPECT_EQ(probe.buttonText, "中止");
    EXPECT_EQ(probe.button.left, 80);
    EXPECT_EQ(probe.button.top, 70);
    EXPECT_EQ(probe.button.right - probe.button.left, 80);
    EXPECT_EQ(probe.button.bottom - probe.button.top, 24);
    EXPECT_FALSE(probe.cancelVisible);
    EXPECT_FALSE(probe.editVisible);
    EXPECT_TRUE(probe.progressVisible);
    EXPECT_EQ(probe.cancelSeenAfterPump, 0);
}

TEST(OpeningProgress, AbortArrivesDuringTheBuild) {
    ProgressProbe probe = {};
    probe.clickCancel = true;
    DialogRobot robot;
    robot.Handle([](HWND) { return 0; });
    robot.Handle([](HWND) { return 0; });
    EXPECT_EQ(ShowOpeningProgress(nullptr, "a.lzh", ProbeBuild, &probe), 2);
    EXPECT_EQ(probe.cancelSeenAfterPump, 1);
    // The next opening starts afresh.
    ProgressProbe again = {};
    EXPECT_EQ(ShowOpeningProgress(nullptr, "a.lzh", ProbeBuild, &again), 1);
}

TEST(ResultDialog, LayoutAndScrollingText) {
    std::string text;
    for (int line = 0; line < 300; ++line) text += "line " + std::to_string(line) + std::string(200, 'x') + "\r\n";
    struct Seen {
        std::string caption, button, edit;
        RECT editRect, buttonRect, window;
        LONG editStyle;
        bool progress, statics, cancel;
        int lines;
    } seen = {};
    DialogRobot robot;
    robot.Handle([&](HWND dialog) {
        HWND edit = GetDlgItem(dialog, IDC_SHARED_EDIT);
        seen.caption = WindowText(dialog);
        seen.button = WindowText(GetDlgItem(dialog, IDOK));
        seen.edit = WindowText(edit);
        seen.editRect = ClientRectOf(dialog, IDC_SHARED_EDIT);
        seen.buttonRect = ClientRectOf(dialog, IDOK);
        GetWindowRect(dialog, &seen.window);
        seen.editStyle = GetWindowLongA(edit, GWL_STYLE);
        seen.progress = Visible(dialog, IDC_SHARED_PROGRESS);
        seen.statics = Visible(dialog, IDC_SHARED_STATIC);
        seen.cancel = Visible(dialog, IDCANCEL);
        seen.lines = (int)SendMessageA(edit, EM_GETLINECOUNT, 0, 0);
        return IDOK;
    });
    ShowResultDialog(nullptr, text.c_str());
    ASSERT_EQ(robot.Seen().size(), 1u);
    EXPECT_EQ(seen.caption, "処理結果");
    EXPECT_EQ(seen.button, "了解");
    EXPECT_EQ(seen.edit, text) << "the whole text is shown";
    EXPECT_EQ(seen.lines, 301) << "long lines scroll instead of wrapping";
    EXPECT_EQ(seen.editRect.left, 20);
    EXPECT_EQ(seen.editRect.top, 20);
    EXPECT_EQ(seen.editRect.right - seen.editRect.left, 360);
    EXPECT_EQ(seen.editRect.bottom - seen.editRect.top, 240);
    EXPECT_EQ(seen.buttonRect.left, 160);
    EXPECT_EQ(seen.buttonRect.top, 264);
    EXPECT_EQ(seen.buttonRect.right - seen.buttonRect.left, 80);
    EXPECT_EQ(seen.window.right - seen.window.left, 400);
    EXPECT_EQ(seen.window.bottom - seen.window.top, 320);
    EXPECT_TRUE(seen.editStyle & WS_VSCROLL);
    EXPECT_TRUE(seen.editStyle & WS_HSCROLL);
    EXPECT_TRUE(seen.editStyle & ES_READONLY);
    EXPECT_FALSE(seen.progress);
    EXPECT_FALSE(seen.statics);
    EXPECT_FALSE(seen.cancel);
}

// Answers a question dialog: types `typed` into the edit box and presses `button`.
struct Answer {
    std::string typed;
    int button;
    std::string caption, initial, ok, cancel;
    LONG editStyle;
    DWORD selectionStart, selectionEnd;
    bool progress, statics;
    RECT edit;
};

static DialogHandler Answering(Answer* answer) {
    return [answer](HWND dialog) {
        HWND edit = GetDlgItem(dialog, IDC_SHARED_EDIT);
        answer->caption = WindowText(dialog);
        answer->initial = WindowText(edit);
        answer->ok = WindowText(GetDlgItem(dialog, IDOK));
        answer->cancel = WindowText(GetDlgItem(dialog, IDCANCEL));
        answer->editStyle = GetWindowLongA(edit, GWL_STYLE);
        SendMessageA(edit, EM_GETSEL, (WPARAM)&answer->selectionStart, (LPARAM)&answer->selectionEnd);
        answer->progress = Visible(dialog, IDC_SHARED_PROGRESS);
        answer->statics = Visible(dialog, IDC_SHARED_STATIC);
        answer->edit = ClientRectOf(dialog, IDC_SHARED_EDIT);
        // Typing replaces the selection and is held to the edit box's limit.
        SendMessageA(edit, EM_REPLACESEL, TRUE, (LPARAM)answer->typed.c_str());
        return answer->button;
    };
}

TEST(AskText, ColumnRenameKeepsTheFirst127Characters) {
    Answer answer = {std::string(200, 'c'), IDOK};
    DialogRobot robot;
    robot.Handle(Answering(&answer));
    char buffer[128] = "列の名前";
    EXPECT_EQ(AskText(nullptr, buffer, "サイズ", sizeof buffer, false), 1);
    EXPECT_EQ(answer.caption, "列の名前");
    EXPECT_EQ(answer.initial, "サイズ");
    EXPECT_EQ(answer.selectionStart, 0u);
    EXPECT_EQ(answer.selectionEnd, 3u) << "the initial text is selected";
    EXPECT_EQ(answer.ok, "決定");
    EXPECT_EQ(answer.cancel, "やめる");
    EXPECT_FALSE(answer.editStyle & ES_PASSWORD);
    EXPECT_FALSE(answer.editStyle & ES_READONLY);
    EXPECT_FALSE(answer.progress);
    EXPECT_FALSE(answer.statics);
    EXPECT_EQ(answer.edit.left, 8);
    EXPECT_EQ(answer.edit.top, 8);
    EXPECT_EQ(std::string(buffer), std::string(127, 'c'));
}

TEST(AskText, CancelAnswersTwo) {
    Answer answer = {"typed", IDCANCEL};
    DialogRobot robot;
    robot.Handle(Answering(&answer));
    char buffer[128] = "prompt";
    EXPECT_EQ(AskText(nullptr, buffer, nullptr, sizeof buffer, false), 2);
    EXPECT_EQ(answer.initial, "");
}

TEST(AskText, PasswordPromptIsMasked) {
    Answer answer = {"s3cr%t&|^\"", IDOK};
    DialogRobot robot;
    robot.Handle(Answering(&answer));
    char password[PasswordCapacity];
    EXPECT_TRUE(PromptPassword(nullptr, password, sizeof password));
    EXPECT_EQ(answer.caption, "設定するパスワードを入力してください");
    EXPECT_EQ(answer.initial, "");
    EXPECT_TRUE(answer.editStyle & ES_PASSWORD);
    EXPECT_STREQ(password, "s3cr%t&|^\"");
}

TEST(AskText, PasswordPromptCancelledLeavesNoPassword) {
    Answer answer = {"secret", IDCANCEL};
    DialogRobot robot;
    robot.Handle(Answering(&answer));
    char password[PasswordCapacity];
    EXPECT_FALSE(PromptPassword(nullptr, password, sizeof password));
    EXPECT_STREQ(password, "");
}

TEST(AskText, PasswordOfMoreThan255CharactersIsHeldToTheLimit) {
    Answer answer = {std::string(300, 'p'), IDOK};
    DialogRobot robot;
    robot.Handle(Answering(&answer));
    char password[PasswordCapacity];
    EXPECT_TRUE(PromptPassword(nullptr, password, sizeof password));
    EXPECT_EQ(std::string(password), std::string(255, 'p'));
}

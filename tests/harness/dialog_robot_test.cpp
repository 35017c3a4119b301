// The dialog robot itself: scripted answers in order, handlers for custom
// dialogs, the answer-everything mode, nesting, and failures for dialogs nobody
// scripted or looked at (which are closed).
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/dialog_robot.h"
#include "tests/support/message_pump.h"

TEST(DialogRobot, AnswersMessageBoxesInTheScriptedOrder) {
    DialogRobot robot;
    robot.Answer(IDNO, "質問");
    robot.Answer(IDCANCEL);
    robot.Answer(IDOK, "報告", "二行目\nまで");
    EXPECT_EQ(MessageBoxA(nullptr, "続けますか？", "質問", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "もう一度", "警告", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBoxA(nullptr, "二行目\nまで", "報告", MB_OK), IDOK);
    ASSERT_EQ(robot.Seen().size(), 3u);
    EXPECT_EQ(robot.Seen()[0].caption, "質問");
    EXPECT_EQ(robot.Seen()[0].text, "続けますか？");
    EXPECT_EQ(robot.Seen()[0].answer, IDNO);
    EXPECT_EQ(robot.Seen()[1].caption, "警告");
    EXPECT_EQ(robot.Seen()[2].text, "二行目\nまで");
    EXPECT_EQ(robot.Pending(), 0u);
}

// A dialog made from a template in memory: one edit box (id 100) and OK.
static std::string TypedText;

static INT_PTR CALLBACK EditDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        char text[256] = {};
        GetDlgItemTextA(dialog, 100, text, sizeof text);
        TypedText = LOWORD(wParam) == IDOK ? text : "(cancelled)";
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

static void AppendWord(std::vector<WORD>* words, WORD word) { words->push_back(word); }
static void AlignToDword(std::vector<WORD>* words) {
    if (words->size() % 2) words->push_back(0);
}
static void AppendText(std::vector<WORD>* words, const wchar_t* text) {
    for (; *text; ++text) words->push_back(*text);
    words->push_back(0);
}
static void AppendItem(std::vector<WORD>* words, DWORD style, short x, short y, short cx, short cy, WORD id,
                       WORD classAtom, const wchar_t* text) {
    AlignToDword(words);
    DLGITEMTEMPLATE item = {style | WS_CHILD | WS_VISIBLE, 0, x, y, cx, cy, id};
    const WORD* raw = (const WORD*)&item;
    for (size_t i = 0; i < sizeof item / sizeof(WORD); ++i) words->push_back(raw[i]);
    AppendWord(words, 0xFFFF);
    AppendWord(words, classAtom);
    AppendText(words, text);
    AppendWord(words, 0);  // No creation data.
}

static INT_PTR RunEditDialog(const wchar_t* caption) {
    std::vector<WORD> words;
    DLGTEMPLATE header = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 2, 10, 10, 150, 60};
    const WORD* raw = (const WORD*)&header;
    for (size_t i = 0; i < sizeof header / sizeof(WORD); ++i) words.push_back(raw[i]);
    AppendWord(&words, 0);  // No menu.
    AppendWord(&words, 0);  // The standard dialog class.
    AppendText(&words, caption);
    AppendItem(&words, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 5, 5, 140, 14, 100, 0x0081, L"");
    AppendItem(&words, BS_DEFPUSHBUTTON | WS_TABSTOP, 50, 30, 50, 14, IDOK, 0x0080, L"OK");
    return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), (const DLGTEMPLATE*)words.data(), nullptr,
                                   EditDialogProc, 0);
}

TEST(DialogRobot, HandlerFillsACustomDialog) {
    DialogRobot robot;
    robot.Handle(
        [](HWND dialog) {
            SetDlgItemTextA(dialog, 100, "新しい名前");
            return IDOK;
        },
        "入力");
    TypedText.clear();
    EXPECT_EQ(RunEditDialog(L"入力"), IDOK);
    EXPECT_EQ(TypedText, "新しい名前");
    ASSERT_EQ(robot.Seen().size(), 1u);
    EXPECT_EQ(robot.Seen()[0].caption, "入力");
    EXPECT_EQ(robot.Seen()[0].text, "") << "a dialog without control 0xFFFF has no text";
}

TEST(DialogRobot, UnexpectedDialogsFailAndAreClosed) {
    struct Case {
        const char* name;
        UINT buttons;
        int closedWith;
    };
    const Case cases[] = {
        {"OK only", MB_OK, IDOK},
        {"OK and Cancel", MB_OKCANCEL, IDCANCEL},
        {"Yes and No", MB_YESNO, IDNO},
    };
    for (const Case& c : cases) {
        int result = 0;
        EXPECT_NONFATAL_FAILURE(
            {
                DialogRobot robot;
                result = MessageBoxA(nullptr, "予定外", "お知らせ", c.buttons);
            },
            "unexpected dialog: caption \"お知らせ\", text \"予定外\"");
        EXPECT_EQ(result, c.closedWith) << c.name;
    }
    // Without any robot the program-wide hook still closes it.
    int result = 0;
    EXPECT_NONFATAL_FAILURE(result = MessageBoxA(nullptr, "誰も", "お告げ", MB_OK), "no DialogRobot runs");
    EXPECT_EQ(result, IDOK);
}

// Another hook that answers dialogs, as other helpers of a test program may set.
static HHOOK OtherHook = nullptr;
static LRESULT CALLBACK AnswerWithYes(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) PostDialogButton((HWND)wParam, IDYES);
    return CallNextHookEx(OtherHook, code, wParam, lParam);
}

TEST(DialogRobot, DialogsAnsweredByAnotherHookAreNoFailure) {
    OtherHook = SetWindowsHookExA(WH_CBT, AnswerWithYes, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(OtherHook);
    EXPECT_EQ(MessageBoxA(nullptr, "他の番人", "質問", MB_YESNO), IDYES);
    UnhookWindowsHookEx(OtherHook);
    PumpMessages(1200);  // The robot's second look finds the dialog gone.
}

TEST(DialogRobot, OtherCaptionThanScriptedIsAFailureAndTheStepWaits) {
    DialogRobot robot;
    robot.Answer(IDYES, "質問");
    int first = 0;
    EXPECT_NONFATAL_FAILURE(first = MessageBoxA(nullptr, "違う", "警告", MB_YESNO), "other than the scripted one");
    EXPECT_EQ(first, IDNO);
    EXPECT_EQ(robot.Pending(), 1u);
    EXPECT_EQ(MessageBoxA(nullptr, "こちら", "質問", MB_YESNO), IDYES);
    EXPECT_EQ(robot.Pending(), 0u);
}

TEST(DialogRobot, UnusedStepsFailWhenTheRobotEnds) {
    EXPECT_NONFATAL_FAILURE(
        {
            DialogRobot robot;
            robot.Answer(IDOK, "旅立ち");
        },
        "no dialog came for the scripted step with caption \"旅立ち\"");
}

TEST(DialogRobot, AnswerEverythingTakesWhatTheScriptDoesNot) {
    DialogRobot robot;
    robot.Answer(IDNO, "質問");
    robot.AnswerEverything(IDYES);
    EXPECT_EQ(MessageBoxA(nullptr, "一つ目", "質問", MB_YESNO), IDNO) << "the scripted step comes first";
    EXPECT_EQ(MessageBoxA(nullptr, "二つ目", "質問", MB_YESNO), IDYES);
    EXPECT_EQ(MessageBoxA(nullptr, "三つ目", "別件", MB_YESNO), IDYES);
    ASSERT_EQ(robot.Seen().size(), 3u) << robot.Describe();
    EXPECT_EQ(robot.Seen()[2].caption, "別件");
    EXPECT_EQ(robot.Seen()[2].answer, IDYES);

    int handled = 0;
    robot.AnswerEverything([&](HWND dialog) {
        ++handled;
        return MessageBoxText(dialog) == "取消" ? IDCANCEL : IDOK;
    });
    EXPECT_EQ(MessageBoxA(nullptr, "取消", "確認", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBoxA(nullptr, "了解", "確認", MB_OKCANCEL), IDOK);
    EXPECT_EQ(handled, 2);
    EXPECT_EQ(robot.Seen().size(), 5u);
}

// The fault the mode guards against: an error box answered with OK while the
// test looks only at its own results.
TEST(DialogRobot, AnsweredDialogsNobodyLookedAtFailWhenTheRobotEnds) {
    EXPECT_NONFATAL_FAILURE(
        {
            DialogRobot robot;
            robot.AnswerEverything();
            MessageBoxA(nullptr, "失敗しました", "超警告", MB_OK);
        },
        "never looked at by the test: caption \"超警告\", text \"失敗しました\"");
    // Only what came after the last look counts.
    EXPECT_NONFATAL_FAILURE(
        {
            DialogRobot robot;
            robot.AnswerEverything();
            MessageBoxA(nullptr, "一つ目", "報告", MB_OK);
            EXPECT_EQ(robot.Seen().size(), 1u);
            MessageBoxA(nullptr, "二つ目", "警告", MB_OK);
        },
        "caption \"警告\", text \"二つ目\"");
    {
        DialogRobot robot;
        robot.AnswerEverything();
        MessageBoxA(nullptr, "見た", "報告", MB_OK);
        EXPECT_EQ(robot.Seen().size(), 1u);
    }
}

TEST(DialogRobot, InnerRobotGivesTheDialogsBackToTheOuterOne) {
    DialogRobot outer;
    outer.AnswerEverything(IDNO);
    {
        DialogRobot inner;
        inner.Answer(IDYES, "内側");
        EXPECT_EQ(MessageBoxA(nullptr, "内", "内側", MB_YESNO), IDYES);
        EXPECT_EQ(inner.Seen().size(), 1u);
    }
    EXPECT_EQ(MessageBoxA(nullptr, "外", "外側", MB_YESNO), IDNO);
    ASSERT_EQ(outer.Seen().size(), 1u) << "the inner robot's dialog is its own: " << outer.Describe();
    EXPECT_EQ(outer.Seen()[0].caption, "外側");
}

namespace {

const char OtherCaption[] = "別のスレッド";

// Shows a message box on its own thread until the test closes it.
DWORD WINAPI ShowOtherBox(void*) {
    MessageBoxA(nullptr, "よそ者", OtherCaption, MB_OK);
    return 0;
}

}  // namespace

// A thread's CBT hook also sees the activation of another program's dialog
// when closing a message box lets Wine hand the activation on; only dialogs of
// the calling thread count as its own.
TEST(DialogRobot, OwnDialogsAreTheCallingThreadsDialogs) {
    HANDLE other = CreateThread(nullptr, 0, ShowOtherBox, nullptr, 0, nullptr);
    ASSERT_TRUE(other);
    HWND otherBox = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (otherBox = FindWindowA("#32770", OtherCaption)) != nullptr; }, 10000));
    EXPECT_FALSE(IsOwnDialog(otherBox)) << "another thread's message box";

    bool ownBox = false;
    {
        DialogRobot robot;
        robot.Handle([&](HWND dialog) {
            ownBox = IsOwnDialog(dialog);
            return IDOK;
        });
        EXPECT_EQ(MessageBoxA(nullptr, "ここの", "このスレッド", MB_OK), IDOK);
    }
    EXPECT_TRUE(ownBox) << "this thread's message box";
    HWND plain = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(IsOwnDialog(plain)) << "this thread's window of another class";
    DestroyWindow(plain);

    PostMessageA(otherBox, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(WaitForSingleObject(other, 10000), WAIT_OBJECT_0);
    CloseHandle(other);
}

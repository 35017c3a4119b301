// The dialog robot itself: scripted answers in order, handlers for custom
// dialogs, and failures for dialogs nobody scripted (which are closed).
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

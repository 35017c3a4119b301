#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Answers this thread's message boxes and dialogs (window class "#32770") for
// the tests. One CBT hook, set when the test program starts, sees each dialog
// as it is activated; the robot that runs then records its caption and text (a
// message box's text is its control 0xFFFF) and answers it.
//
// Scripted: each dialog takes the next step, in order.
//
//     DialogRobot robot;
//     robot.Answer(IDOK, "旅立ち");                 // The next dialog: press OK.
//     SendMessageA(window, WM_COMMAND, IDM_START_SETUP, 0);
//     EXPECT_EQ(robot.Seen()[0].text, "...");
//
// Answer everything: every dialog that no scripted step takes is answered (OK,
// or what a handler gives), for code that shows a number of boxes the test
// checks afterwards.
//
//     DialogRobot robot;
//     robot.AnswerEverything();
//     RunTheOperation();
//     ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
//
// Nothing goes unnoticed: a dialog nobody scripted fails the test (with its
// caption and text) and is closed, so a test never hangs on one; a dialog that
// the answer-everything mode took and that the test never looked at (no call of
// Seen() after it came) fails the test when the robot ends; so does a scripted
// step that no dialog took. Robots nest: an inner robot takes the dialogs while
// it lives and gives them back to the outer one when it ends. A dialog that
// shows while no robot runs and that nothing else (another hook, the test
// itself) has closed after a second fails the test and is closed as well.
//
// Texts are compared as bytes in the ANSI code page (932), which is also what
// the test's narrow literals are compiled to.

struct RobotDialog {
    std::string caption;
    std::string text;  // Control 0xFFFF; empty for dialogs without one.
    int answer;        // The button pressed, 0 when a handler closed it itself.
};

// Gets the dialog when it is activated; gives the button to press, or 0 when
// it pressed one (or otherwise closed the dialog) itself.
using DialogHandler = std::function<int(HWND dialog)>;

class DialogRobot {
public:
    DialogRobot();
    // Fails the test for every scripted step that no dialog took and for every
    // dialog answered by AnswerEverything that the test did not look at.
    ~DialogRobot();
    DialogRobot(const DialogRobot&) = delete;
    DialogRobot& operator=(const DialogRobot&) = delete;

    // The next dialog gets `button` pressed. A non-empty caption (and text) must
    // match, else the dialog counts as unexpected and the step waits.
    void Answer(int button, const std::string& caption = "", const std::string& text = "");
    // The next dialog goes to the handler (to fill in a custom dialog, say).
    void Handle(DialogHandler handler, const std::string& caption = "");
    // Every dialog that no scripted step takes is answered with `button`, or
    // given to the handler.
    void AnswerEverything(int button = IDOK);
    void AnswerEverything(DialogHandler handler);

    // Every dialog this robot saw, in order. Calling it counts as looking at
    // what came so far.
    const std::vector<RobotDialog>& Seen() const;
    // Steps scripted but not yet used.
    size_t Pending() const { return steps.size(); }
    // Captions and texts of everything seen, for failure messages.
    std::string Describe() const;

    struct Step {
        int button;
        std::string caption;
        std::string text;
        DialogHandler handler;
    };
    // Called by the hook.
    void Activated(HWND dialog);

private:
    std::vector<Step> steps;
    std::vector<RobotDialog> seen;
    bool answersEverything = false;
    Step everything{IDOK, "", "", nullptr};
    // Dialogs taken by the answer-everything mode (indexes into seen) that came
    // after the last call of Seen().
    mutable std::vector<size_t> unlooked;
    DialogRobot* previous;
};

std::string DialogCaption(HWND dialog);
// Text of the message box's control 0xFFFF ("" when there is none).
std::string MessageBoxText(HWND dialog);
// The window's text as ANSI, of any length.
std::string WindowText(HWND window);
// Presses a dialog button the way a click does, by posting WM_COMMAND.
void PostDialogButton(HWND dialog, int button);
// The button that closes a dialog nobody wants: Cancel, No or OK, whichever exists.
int DismissButton(HWND dialog);
// Whether the window is a dialog or message box ("#32770") of the calling
// thread. A thread's CBT hook is also told when a window of another program is
// activated: closing a message box makes Wine activate the next window in line,
// which may be a dialog of another test program running at the same time.
bool IsOwnDialog(HWND window);

#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Answers this thread's message boxes and dialogs (window class "#32770") as a
// test scripted them. A CBT hook sees each one as it is activated, records its
// caption and text (a message box's text is its control 0xFFFF) and answers it
// with the next scripted step. A dialog nobody scripted fails the test (with
// its caption and text) and is closed, so a test never hangs on one. The hook
// stays on for the whole test program: a dialog that shows while no robot runs
// and that nothing else (another hook, the test itself) has closed after a
// second fails the test and is closed as well.
//
//     DialogRobot robot;
//     robot.Answer(IDOK, "旅立ち");                 // The next dialog: press OK.
//     SendMessageA(window, WM_COMMAND, 40104, 0);
//     EXPECT_EQ(robot.Seen()[0].text, "...");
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
    // Fails the test for every scripted step that no dialog took.
    ~DialogRobot();
    DialogRobot(const DialogRobot&) = delete;
    DialogRobot& operator=(const DialogRobot&) = delete;

    // The next dialog gets `button` pressed. A non-empty caption (and text) must
    // match, else the dialog counts as unexpected and the step waits.
    void Answer(int button, const std::string& caption = "", const std::string& text = "");
    // The next dialog goes to the handler (to fill in a custom dialog, say).
    void Handle(DialogHandler handler, const std::string& caption = "");

    const std::vector<RobotDialog>& Seen() const { return seen; }
    // Steps scripted but not yet used.
    size_t Pending() const { return steps.size(); }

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
    DialogRobot* previous;
};

std::string DialogCaption(HWND dialog);
// Text of the message box's control 0xFFFF ("" when there is none).
std::string MessageBoxText(HWND dialog);
// Presses a dialog button the way a click does, by posting WM_COMMAND.
void PostDialogButton(HWND dialog, int button);
// The button that closes a dialog nobody wants: Cancel, No or OK, whichever exists.
int DismissButton(HWND dialog);

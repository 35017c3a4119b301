#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Watches the message boxes and dialogs that this thread opens (a CBT hook sees
// each one as it is activated), records what they showed and answers them.
// Without a handler every window is answered with IDOK.

struct SeenDialog {
    std::string caption;
    std::string messageText;  // A message box's text (control 0xFFFF), else "".
    bool isMessageBox;
};

class DialogWatcher {
public:
    // The handler may inspect and change the dialog; it answers the id of the
    // command to post (IDOK, IDCANCEL ...), or 0 to post nothing.
    typedef std::function<int(HWND dialog)> Handler;

    explicit DialogWatcher(Handler handler = nullptr);
    ~DialogWatcher();
    DialogWatcher(const DialogWatcher&) = delete;
    DialogWatcher& operator=(const DialogWatcher&) = delete;

    const std::vector<SeenDialog>& seen() const { return seen_; }
    // Captions and texts of everything seen, for failure messages.
    std::string Describe() const;

private:
    static LRESULT CALLBACK HookProc(int code, WPARAM wParam, LPARAM lParam);
    void Answer(HWND window);

    HHOOK hook_;
    Handler handler_;
    std::vector<SeenDialog> seen_;
    std::vector<HWND> answered_;
};

// The window's text as ANSI.
std::string WindowText(HWND window);

// Whether the window is a dialog or message box ("#32770") of the calling
// thread. A thread's CBT hook is also told when a window of another program is
// activated: closing a message box makes Wine activate the next window in line,
// which may be a dialog of another test program running at the same time.
bool IsOwnDialog(HWND window);

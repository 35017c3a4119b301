#include "archivers/common/progress_window.h"

#include <commctrl.h>

#include "archivers/common/kit_text.h"

const char ArcProgressWindowClass[] = "ArcProgressWindow";

namespace {

const char StoppedLine[] = "Stopped by the user: nothing more was written.";

// Work shorter than this shows no window at all. Tests shorten it with the
// environment variable ARCHIVER_PROGRESS_DELAY (milliseconds), as they turn on
// the trace with ARCHIVER_TRACE.
constexpr DWORD DefaultShowDelay = 300;

DWORD ShowDelayNow() {
    char value[16];
    DWORD length = GetEnvironmentVariableA("ARCHIVER_PROGRESS_DELAY", value, sizeof value);
    if (length == 0 || length >= sizeof value) return DefaultShowDelay;
    DWORD delay = 0;
    for (const char* c = value; *c >= '0' && *c <= '9' && delay < 60000; ++c) delay = delay * 10 + (DWORD)(*c - '0');
    return delay;
}
// The window and the messages are looked after at most this often.
constexpr DWORD PumpInterval = 30;

constexpr int ClientWidth = 380;
constexpr int ClientHeight = 112;

// One command's progress. The library runs on its caller's thread and a
// command never calls another, so one record serves; a command running on
// another thread meanwhile shows no window and is never stopped by this one.
// (A plain record rather than a thread-local one: the library is loaded and
// freed around each call, and thread-local storage of a freed library does not
// survive its next load on the same thread.)
struct ProgressState {
    bool active = false;
    DWORD thread = 0;
    bool cancelled = false;
    HWND owner = nullptr;
    bool ownerDisabled = false;  // We disabled it and enable it again.
    HWND window = nullptr;
    HFONT font = nullptr;
    HINSTANCE instance = nullptr;
    bool classRegistered = false;
    char caption[128] = {};
    char member[MAX_PATH] = {};
    size_t total = 0;
    size_t done = 0;
    DWORD started = 0;
    DWORD lastPump = 0;
    DWORD showDelay = DefaultShowDelay;
};

ProgressState State;

bool Mine() { return State.active && State.thread == GetCurrentThreadId(); }

HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ThisModule), &module);
    return module;
}

LRESULT CALLBACK ProgressWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == ArcProgressCancelId) State.cancelled = true;
        return 0;
    case WM_CLOSE:  // The title bar's close box stops the work too; the window stays until the end.
        State.cancelled = true;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeChild(const char* windowClass, const char* text, DWORD style, int x, int y, int width, int height, int id) {
    HWND child = CreateWindowExA(0, windowClass, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height,
                                 State.window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), State.instance,
                                 nullptr);
    if (child && State.font) SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(State.font), FALSE);
    return child;
}

// Centred over the owner, kept on its screen.
void PlaceOverOwner(int width, int height, int* x, int* y) {
    RECT over;
    if (!GetWindowRect(State.owner, &over)) SystemParametersInfoA(SPI_GETWORKAREA, 0, &over, 0);
    *x = over.left + ((over.right - over.left) - width) / 2;
    *y = over.top + ((over.bottom - over.top) - height) / 2;
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    if (*x + width > work.right) *x = work.right - width;
    if (*y + height > work.bottom) *y = work.bottom - height;
    if (*x < work.left) *x = work.left;
    if (*y < work.top) *y = work.top;
}

void CreateProgressWindow() {
    State.instance = ThisModule();
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = ProgressWindowProc;
    windowClass.hInstance = State.instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = ArcProgressWindowClass;
    State.classRegistered = RegisterClassA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    if (!State.classRegistered) return;

    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        State.font = CreateFontIndirectA(&metrics.lfMessageFont);

    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    RECT frame = {0, 0, ClientWidth, ClientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
    int width = frame.right - frame.left, height = frame.bottom - frame.top, x = 0, y = 0;
    PlaceOverOwner(width, height, &x, &y);
    State.window = CreateWindowExA(WS_EX_DLGMODALFRAME, ArcProgressWindowClass, State.caption, style, x, y, width,
                                   height, State.owner, nullptr, State.instance, nullptr);
    if (!State.window) return;
    MakeChild("STATIC", State.member, SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_PATHELLIPSIS, 14, 14, ClientWidth - 28, 20,
              ArcProgressMemberId);
    MakeChild(PROGRESS_CLASSA, "", 0, 14, 40, ClientWidth - 28, 18, ArcProgressBarId);
    SendDlgItemMessageA(State.window, ArcProgressBarId, PBM_SETRANGE32, 0, 1000);
    MakeChild("BUTTON", "中止", BS_PUSHBUTTON | WS_TABSTOP, (ClientWidth - 90) / 2, 70, 90, 28, ArcProgressCancelId);
    // As under a modal dialog: the owner paints but takes no input, so none of
    // its commands can run while the library is inside its work.
    if (IsWindowEnabled(State.owner)) {
        EnableWindow(State.owner, FALSE);
        State.ownerDisabled = true;
    }
    ShowWindow(State.window, SW_SHOWNORMAL);
    UpdateWindow(State.window);
}

void ShowState() {
    if (!State.window) return;
    SetDlgItemTextA(State.window, ArcProgressMemberId, State.member);
    int position = 0;
    if (State.total > 0) {
        size_t done = State.done < State.total ? State.done : State.total;
        position = static_cast<int>(done * 1000 / State.total);
    }
    SendDlgItemMessageA(State.window, ArcProgressBarId, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

// Dispatches what is waiting for this thread's windows. A quit request is put
// back for the caller's own loop.
void DispatchPending() {
    MSG message;
    for (int handled = 0; handled < 64 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); ++handled) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        if (State.window && message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE &&
            (message.hwnd == State.window || IsChild(State.window, message.hwnd))) {
            State.cancelled = true;
            continue;
        }
        if (State.window && IsDialogMessageA(State.window, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// The window comes once the work has lasted a moment; then the window and the
// messages are looked after now and then.
void LookAfter(bool force) {
    if (!Mine()) return;
    DWORD now = GetTickCount();
    if (!force && now - State.lastPump < PumpInterval) return;
    State.lastPump = now;
    if (!State.window && State.owner && IsWindow(State.owner) && now - State.started >= State.showDelay)
        CreateProgressWindow();
    if (!State.window) return;
    ShowState();
    DispatchPending();
}

}  // namespace

void ArcBeginProgress(HWND owner, const char* caption) {
    if (State.active && !Mine()) return;  // Another thread's command has the window.
    if (State.active) ArcEndProgress(0, nullptr);
    State = ProgressState();
    State.active = true;
    State.thread = GetCurrentThreadId();
    State.owner = owner;
    ArcCopyText(State.caption, sizeof State.caption, caption ? caption : "");
    State.started = GetTickCount();
    State.lastPump = State.started;
    State.showDelay = ShowDelayNow();
}

void ArcSetProgressTotal(size_t members) {
    if (!Mine()) return;
    State.total = members;
    State.done = 0;
}

bool ArcProgressStep(const char* member) {
    if (!Mine()) return true;
    if (State.cancelled) return false;
    ArcCopyText(State.member, sizeof State.member, member ? member : "");
    ++State.done;
    LookAfter(false);
    return !State.cancelled;
}

void ArcProgressPump() { LookAfter(false); }

bool ArcProgressCancelled() { return Mine() && State.cancelled; }

int ArcEndProgress(int result, ArcReport* report) {
    if (!Mine()) return result;
    bool cancelled = State.cancelled;
    // The owner is enabled before the window goes, so that the system gives
    // the activation back to it and not to some other program.
    if (State.ownerDisabled) EnableWindow(State.owner, TRUE);
    if (State.window) DestroyWindow(State.window);
    if (State.font) DeleteObject(State.font);
    // The library may be unloaded right after this call: its class must not
    // outlive it.
    if (State.classRegistered) UnregisterClassA(ArcProgressWindowClass, State.instance);
    State = ProgressState();
    if (!cancelled) return result;
    if (report) ArcReportLine(report, StoppedLine);
    return ArcErrorCancelled;
}

void ArcReportIfStopped(ArcReport* report) {
    if (ArcProgressCancelled() && report) ArcReportLine(report, StoppedLine);
}

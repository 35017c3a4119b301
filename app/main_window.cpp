// The main window: its class, its creation and its window procedure. The
// procedure is a table of contents; each message goes to a named function.
#include "app/main_window.h"

#include <commctrl.h>

#include "app/command_handover.h"
#include "app/command_line.h"
#include "app/main_notify.h"
#include "app/send_to_menu.h"
#include "app/view_commands.h"
#include <windowsx.h>

#include "app/view_settings.h"
#include "archive/archive_views.h"
#include "common/window_utils.h"
#include "dragdrop/drag_request.h"
#include "dragdrop/drop_handling.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "ui/toolbar_window.h"

const char MainWindowClassName[] = "Pakelo";
static const char MainWindowCaption[] = "Pakelo";

bool RegisterMainWindowClass(HINSTANCE instance) {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_PROGRAM));
    windowClass.hIconSm = (HICON)LoadImageA(instance, MAKEINTRESOURCEA(IDI_PROGRAM), IMAGE_ICON,
                                            GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0);
    windowClass.hCursor = LoadCursor(nullptr, IDC_SIZEWE);
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = MAKEINTRESOURCEA(IDM_MAIN_MENU);
    windowClass.lpszClassName = MainWindowClassName;
    return RegisterClassExA(&windowClass) != 0;
}

void UnregisterMainWindowClass(HINSTANCE instance) { UnregisterClassA(MainWindowClassName, instance); }

HWND CreateMainWindow(HINSTANCE instance) {
    const RECT& rect = Settings.WindowPlacement.MainWindowRect;
    MainWindow = CreateWindowExA(0, MainWindowClassName, MainWindowCaption, WS_OVERLAPPEDWINDOW, rect.left, rect.top,
                                 rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, instance, nullptr);
    return MainWindow;
}

// The restored rectangle is what the next start opens at, so a minimised or
// maximised window leaves it alone.
static void RememberWindowRect(HWND window) {
    if (IsIconic(window) || IsZoomed(window)) return;
    GetWindowRect(window, &Settings.WindowPlacement.MainWindowRect);
}

static LRESULT OnDestroy() {
    PostQuitMessage(0);
    return 0;
}

static LRESULT OnMove(HWND window) {
    RememberWindowRect(window);
    return 0;
}

static LRESULT OnSize(HWND window, int width, int height) {
    RememberWindowRect(window);
    LayoutMainWindow(window, width, height);
    return 0;
}

void CloseMainWindow(HWND window) {
    TakeBackViewSettings(window);
    SaveToolbarLayout(window);
    // OLE keeps the drop target in the window: it is let go while the window exists.
    RevokeWindowDropTarget(window);
    DestroyWindow(window);
    if (ContextMenus) DestroyMenu(ContextMenus);
    ContextMenus = nullptr;
}

static LRESULT OnClose(HWND window) {
    CloseMainWindow(window);
    return 0;
}

// The session ends: the program takes its close path and lets the session go on.
static LRESULT OnQueryEndSession(HWND window) {
    CloseMainWindow(window);
    return TRUE;
}

// The command line of a second start (see HandOverCommandLine).
static LRESULT OnCopyData(HWND window, const COPYDATASTRUCT* data) {
    std::string commandLine = HandedOverText(data);
    RunCommandLine(window, commandLine.c_str());  // A running window never closes because of it.
    ForceForeground(window);
    return 0;
}

static LRESULT OnNotify(HWND window, NMHDR* header) { return HandleMainWindowNotify(window, header); }

static LRESULT OnCommand(HWND window, WPARAM wParam) {
    RunMenuCommand(window, LOWORD(wParam));
    return 0;
}

static LRESULT OnLeftButtonDown(HWND window, LPARAM lParam) {
    SplitterButtonDown(window, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    return 0;
}

static LRESULT OnMouseMove(HWND window, LPARAM lParam) {
    SplitterMouseMove(window, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    return 0;
}

// A drag out of the window posts a release when it ends: the window is free again.
static LRESULT OnLeftButtonUp(HWND window) {
    SplitterButtonUp(window);
    BusyState = 0;
    return 0;
}

static LRESULT OnMeasureItem(HWND window, MEASUREITEMSTRUCT* item) {
    return MeasureSendToItem(window, item) ? TRUE : FALSE;
}

static LRESULT OnDrawItem(const DRAWITEMSTRUCT* item) { return DrawSendToItem(item) ? TRUE : FALSE; }

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY: return OnDestroy();
    case WM_MOVE: return OnMove(window);
    case WM_SIZE: return OnSize(window, LOWORD(lParam), HIWORD(lParam));
    case WM_CLOSE: return OnClose(window);
    case WM_QUERYENDSESSION: return OnQueryEndSession(window);
    case WM_MEASUREITEM: return OnMeasureItem(window, (MEASUREITEMSTRUCT*)lParam);
    case WM_DRAWITEM: return OnDrawItem((const DRAWITEMSTRUCT*)lParam);
    case WM_COPYDATA: return OnCopyData(window, (const COPYDATASTRUCT*)lParam);
    case WM_NOTIFY: return OnNotify(window, (NMHDR*)lParam);
    case WM_COMMAND: return OnCommand(window, wParam);
    case WM_LBUTTONDOWN: return OnLeftButtonDown(window, lParam);
    case WM_MOUSEMOVE: return OnMouseMove(window, lParam);
    case WM_LBUTTONUP: return OnLeftButtonUp(window);
    case WM_PAKELO_DROP_TARGET: return HandleDropNotification(window, wParam, (DropNotification*)lParam);
    case WM_PAKELO_DRAG_SOURCE: return HandleDragRequest(window, (UINT)wParam, (HGLOBAL*)lParam);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

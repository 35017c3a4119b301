#pragma once
#include <windows.h>

#include <cstdint>

// The program's one top-level window (class "Pakelo") and what lives with it.

extern HWND MainWindow;
// Menu resource 122: loaded once at start-up, destroyed when the main window closes.
extern HMENU ContextMenus;
// 0 free; 1 to 4 a drag out of the window runs; 99 a command or a drop runs.
// Drops and drag-overs are refused while it is not 0.
extern uint8_t BusyState;
constexpr uint8_t BusyCommand = 99;

// Sets BusyState for the life of the object and puts back the value it had
// before when the object goes, on every way out of the scope. A command run
// inside another one leaves the window busy for the outer one.
struct BusyScope {
    explicit BusyScope(uint8_t state = BusyCommand) : previous(BusyState) { BusyState = state; }
    ~BusyScope() { BusyState = previous; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    const uint8_t previous;
};

extern const char MainWindowClassName[];  // "Pakelo"

// Registers the class: redraw on both resizes, icon 101, the west-east sizing
// cursor (the only uncovered client area is the splitter), no background
// brush, menu 103. false when registration fails.
bool RegisterMainWindowClass(HINSTANCE instance);
void UnregisterMainWindowClass(HINSTANCE instance);
// Creates the main window, not yet shown, at MainWindowRect.
HWND CreateMainWindow(HINSTANCE instance);

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Places the children for a client area of width x height (toolbar, the line
// under it, tree, splitter, list, status bar) from the view settings.
void LayoutMainWindow(HWND window, int width, int height);
// Lays the children out again for the current client size: two size messages,
// the first one pixel narrower, so that every child repaints.
void RelayoutMainWindow(HWND window);

// The close path (close request or end of the session): takes the column
// layout and window state back into Settings, saves the toolbar layout,
// destroys the main window and the context menus.
void CloseMainWindow(HWND window);

// Menu and toolbar commands (the low word of WM_COMMAND's wParam).
void RunMenuCommand(HWND window, int command);

#pragma once
#include <windows.h>

#include <cstdint>

// The program's one top-level window and the state that lives with it, which
// the operations, the drag and drop code, the plug-ins and the settings pages
// read below the window code itself (app/main_window.h).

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

// The command table of the main window: numbered ranges first, then one line
// per command.
#include "app/main_window.h"
#include "app/startup.h"
#include "resources/pakelo/resource_ids.h"

// Commands that may show dialogs or run long keep drops out while they run.
static void RunBusy(HWND window, void (*command)(HWND)) {
    BusyState = BusyCommand;
    command(window);
    BusyState = 0;
}

void RunMenuCommand(HWND window, int command) {
    switch (command) {
    case IDM_START_SETUP: RunBusy(window, StartSetupLibrary); break;
    case IDM_EXIT: PostMessageA(window, WM_CLOSE, 0, 0); break;
    }
    BusyState = 0;
}

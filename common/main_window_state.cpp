#include "common/main_window_state.h"

HWND MainWindow = nullptr;
HMENU ContextMenus = nullptr;
uint8_t BusyState = 0;

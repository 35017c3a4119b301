// Stand-ins for parts that colleagues are building right now; each goes as
// soon as the real one is on main.
#include <windows.h>

#include "app/main_window.h"

HMENU ContextMenus;
uint8_t BusyState;

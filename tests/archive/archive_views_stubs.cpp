// Stand-ins for parts that colleagues are building right now; each goes as
// soon as the real one is on main.
#include <windows.h>

#include "app/main_window.h"
#include "drivers/archive_driver.h"

ArchiveDriver* DriverTable[DriverCount];
int DetectFormatByExtension(const char*) { return -1; }
int DetectFormatByContent(const char*, int32_t) { return -1; }

HMENU ContextMenus;
uint8_t BusyState;

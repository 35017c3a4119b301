// Stand-ins for parts that colleagues are building right now; each goes as
// soon as the real one is on main.
#include <windows.h>

#include "app/main_window.h"
#include "archive/shared_dialogs.h"
#include "drivers/archive_driver.h"

ArchiveDriver* DriverTable[DriverCount];
int DetectFormatByExtension(const char*) { return -1; }
int DetectFormatByContent(const char*, int32_t) { return -1; }
const char* FormatExtension(int formatId) {
    static const char* const extensions[DriverCount + 1] = {".lzh", ".zip", ".cab", ".rar", ".tar", ".arj", ".ish",
                                                            ".yz1", ".ace", ".gca", ".noa", ".777", ".etc"};
    return (formatId >= 0 && formatId <= FormatPlugin) ? extensions[formatId] : "";
}

int CancelRequested;
int ShowOpeningProgress(HWND mainWindow, const char*, OpeningBuildFunction build, void* context) {
    CancelRequested = 0;
    build(nullptr, mainWindow, nullptr, context);
    return CancelRequested ? 2 : 1;
}

HMENU ContextMenus;
uint8_t BusyState;

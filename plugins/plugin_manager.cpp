#include "plugins/plugin_manager.h"

// Plug-ins are not looked for yet: the plug-in pop-up stays empty.
void ScanPlugins(HWND, HMENU) {}

// No plug-in is registered yet: every file is declined.
int32_t ListWithPlugins(HWND window, const char* path, ArchiveEntry* entries) { return -1; }

// No plug-in is registered yet, so none can extract.
int32_t ExtractWithPlugin(HWND, const char*, const char*, const char*) { return 1; }

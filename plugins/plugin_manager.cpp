#include "plugins/plugin_manager.h"

// No plug-in is registered yet: every file is declined.
int32_t ListWithPlugins(HWND window, const char* path, ArchiveEntry* entries) { return -1; }

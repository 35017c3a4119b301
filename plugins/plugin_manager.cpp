// Plug-ins are not looked for yet: the plug-in pop-up stays empty.
#include "plugins/plugin_manager.h"

void ScanPlugins(HWND, HMENU) {}

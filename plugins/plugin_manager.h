#pragma once
#include <windows.h>

#include <cstdint>

#include "drivers/archive_entry.h"

// Offers a file that no format driver could list to the plug-ins. A plug-in that
// takes it fills `entries` from the start and leaves its name in the record just
// after the last one; the answer is that count, or -1 when no plug-in takes it.
int32_t ListWithPlugins(HWND window, const char* path, ArchiveEntry* entries);

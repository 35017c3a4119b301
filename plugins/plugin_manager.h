#pragma once
#include <windows.h>

#include <cstdint>

#include "drivers/archive_entry.h"

// Finds the plug-ins in ProgramFolder's "plugin" folder, registers them and
// fills the plug-in pop-up of the menu bar. Called once by start-up.
void ScanPlugins(HWND mainWindow, HMENU pluginMenu);

// Offers a file that no format driver could list to the plug-ins. A plug-in that
// takes it fills `entries` from the start and leaves its name in the record just
// after the last one; the answer is that count, or -1 when no plug-in takes it.
int32_t ListWithPlugins(HWND window, const char* path, ArchiveEntry* entries);

// Extracts from an archive that a plug-in listed (FormatId 12): the destination
// ends with a backslash and exists, the member list is what a driver's Extract
// gets. 0 success, 1 the plug-in cannot be loaded or cannot extract, else the
// plug-in's own result.
int32_t ExtractWithPlugin(HWND window, const char* archivePath, const char* destination, const char* memberList);

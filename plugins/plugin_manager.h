#pragma once
#include <windows.h>

// Finds the plug-ins in ProgramFolder's "plugin" folder, registers them and
// fills the plug-in pop-up of the menu bar. Called once by start-up.
void ScanPlugins(HWND mainWindow, HMENU pluginMenu);

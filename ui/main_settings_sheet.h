#pragma once
#include <windows.h>

// The sheet "Pakelo本体の設定" with its seven pages, shown modally over the
// owner. Whichever button closes it, "Pakelo.cfg" is written afterwards.
void MainSettingsSheet(HWND owner);

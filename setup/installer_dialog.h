#pragma once
#include <windows.h>

// The installer dialog "Pakelo's Installer": shows what is installed now and
// installs what the user ticks. IDOK after "インストール" (everything written),
// IDCANCEL after "やめる" (nothing written).
INT_PTR ShowInstallerDialog(HWND owner);

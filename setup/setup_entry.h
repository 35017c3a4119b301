#pragma once
#include <windows.h>

// The setup entry point that Pakelo calls with its main window: the choice
// between installing, uninstalling and quitting, shown again until something is
// done. The result is the last message box's or dialog's answer.
int RunInstoro(HWND owner);

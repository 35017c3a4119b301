#pragma once
#include <windows.h>

// Carries out a command line (the text after the program name): at start-up,
// and in a running instance for the command line a second start handed over.
// Non-zero: the work is complete (at start-up the program then ends without
// showing its window). Zero: the main window is to be shown or simply stays.
int RunCommandLine(HWND window, const char* commandLine);

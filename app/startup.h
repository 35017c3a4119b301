#pragma once
#include <windows.h>

// Runs Pakelo from start-up to shutdown and returns the process exit code.
int RunPakelo(HINSTANCE instance, const char* commandLine, int showCommand);

// The program's entry point: everything else lives in app/startup.cpp so that
// tests can link the same code.
#include <windows.h>

#include "app/startup.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    return RunPakelo(instance, commandLine, showCommand);
}

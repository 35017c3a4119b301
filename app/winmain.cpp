// The program's entry point: everything else lives in app/startup.cpp so that
// tests can link the same code.
#include <windows.h>

#include "app/startup.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    // Operations make extraction and source folders current, and those hold
    // files named by archives. Take the current folder out of the library search
    // and move it behind the system folders in the file search, so that a file
    // such as "unrar32.dll" or "Rar.exe" written by an archive is never loaded
    // or started in place of the real component beside the program.
    SetDllDirectoryA("");
    SetSearchPathMode(BASE_SEARCH_PATH_ENABLE_SAFE_SEARCHMODE | BASE_SEARCH_PATH_PERMANENT);
    return RunPakelo(instance, commandLine, showCommand);
}

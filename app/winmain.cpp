// The program's entry point: everything else lives in app/startup.cpp so that
// tests can link the same code.
#include <windows.h>

#include <string>

#include "app/startup.h"
#include "app/wide_command_line.h"
#include "common/outside_names.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    // Operations make extraction and source folders current, and those hold
    // files named by archives. Take the current folder out of the library search
    // and move it behind the system folders in the file search, so that a file
    // such as "unrar32.dll" or "Rar.exe" written by an archive is never loaded
    // or started in place of the real component beside the program.
    SetDllDirectoryA("");
    SetSearchPathMode(BASE_SEARCH_PATH_ENABLE_SAFE_SEARCHMODE | BASE_SEARCH_PATH_PERMANENT);
    // The ANSI command line Windows offers has been through best fit, which can
    // name a look-alike of the file the user chose; it is built from the wide one.
    std::string commandLine;
    std::wstring refused;
    if (!WideCommandLineToAnsi(SkipProgramName(GetCommandLineW()), &commandLine, &refused)) {
        ShowUnspellableName(nullptr, refused.c_str());
        return 1;
    }
    return RunPakelo(instance, commandLine.c_str(), showCommand);
}

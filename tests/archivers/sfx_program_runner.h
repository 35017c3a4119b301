#pragma once
// Starting a self-extracting program from a test, finding its dialogs and
// waiting for its end.
#include <windows.h>

#include <string>

struct Program {
    PROCESS_INFORMATION process = {};
    bool started = false;
};

Program Start(const std::string& commandLine);
// Its exit code, or 0xFFFFFFFF when it did not end in time (it is then ended).
DWORD Finish(Program* program, DWORD milliseconds);
// The first visible dialog window of the process other than `except`, waiting
// up to `milliseconds` for it (and no longer once the process has ended).
HWND WaitForDialog(const PROCESS_INFORMATION& process, HWND except, int milliseconds);

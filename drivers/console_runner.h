#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "drivers/console_arguments.h"

// Runs a console archiver. The tool is started directly, never through the
// command interpreter, so that nothing in an archive name, folder or password
// (%NAME%, &, |, ^, quotes) can change the command: every argument reaches the
// tool exactly as given. Its standard output and error go to the capture file
// "_console_" in ProgramFolder, which the result dialog shows when ShowResult
// is 1 and which is deleted after the run.

// The full path of the capture file ("<ProgramFolder>_console_").
void ConsoleCaptureFilePath(char* destination, size_t capacity);

// Runs the tool (a full path) with the arguments in the current folder and
// waits for it without a time limit under the wait cursor. The tool's exit
// code decides the answer: 0 up to `highestSuccessCode` (a tool whose small
// codes are warnings about work that was still done), else the exit code
// itself. With ShowResult 1 the tool's output is shown after every run; with
// it off, a failed run still shows the failure message with the output. When
// the tool cannot be started: the missing-component message naming
// failureName, answer 1. A refused command (too long) is reported and answers
// 1 without starting anything.
int32_t ConsoleRunner(HWND owner, const char* toolPath, const ConsoleArguments& arguments,
                      const char* failureName, DWORD highestSuccessCode = 0);

#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

// Runs a console archiver. The tool is started directly, never through the
// command interpreter, so that nothing in an archive name, folder or password
// (%NAME%, &, |, ^, quotes) can change the command: every argument reaches the
// tool exactly as given. Its standard output and error go to the capture file
// "_console_" in ProgramFolder, which the result dialog shows when ShowResult
// is 1 and which is deleted after the run.

// A tool's arguments are collected in one buffer of this size (the longest
// command line a process can be started with).
constexpr size_t ConsoleCommandCapacity = 32768;

struct ConsoleArguments {
    char text[ConsoleCommandCapacity];
    bool tooLong;  // Something did not fit: the command is refused, never cut.
};

void StartConsoleArguments(ConsoleArguments* arguments);
// Adds one argument, quoted so that a program that splits its command line by
// the usual C runtime rules receives it unchanged.
void AddConsoleArgument(ConsoleArguments* arguments, const char* argument);
// Adds every name of a MemberList (quoted names separated by blanks, or the
// bare "*.*") as one argument each. A name that begins with '-' or '@' would
// be taken for a switch or a list file; callers put the names after the
// tool's end-of-switches marker ("--") where the tool has one.
void AddConsoleMemberList(ConsoleArguments* arguments, const char* memberList);

// Quotes one argument: in double quotes, backslashes before a quote or before
// the closing quote doubled, embedded quotes escaped; a Shift-JIS second byte
// of 0x5C is part of its character, not a backslash. False when the result
// does not fit `capacity` (the destination then holds "").
bool QuoteConsoleArgument(const char* argument, char* destination, size_t capacity);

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

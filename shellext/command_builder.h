#pragma once
#include <windows.h>
#include <objidl.h>

#include <cstddef>

#include "setup/shellty_options.h"

// The command lines that hand the shell's work to Pakelo, and their start.

// What to do with the selection.
const int LaunchExtract = 1;
const int LaunchCompress = 2;
// Where the destination comes from: the option record's place mode, or (any
// other value) the folder the shell gave the handler.
const int PlaceFromOptions = 1;
// The action of an extraction: the main one, a test or a re-compression.
const int ActionMain = 0;
const int ActionTest = 1;
const int ActionRecompress = 2;

// The buffer the whole command line is built in, Pakelo's quoted path included.
const size_t CommandLineCapacity = 65536;
// The longest command line Windows starts a program with, without its terminator.
const size_t MaxCommandLineLength = 32767;

// Builds Pakelo's command line for the data object's files and starts Pakelo
// with it. Pakelo's path is the value "path" of HKEY_CLASSES_ROOT\Pakelo. All
// four option records are read again from the registry first; `extract` and
// `compress` point at two of them and so hold what was just stored. `verb` is
// LaunchExtract or (any other value) LaunchCompress. Nothing is started, and
// false is returned, when there are no files, no path, a path or folder that
// holds a double quote (it would end its quotes and change the command), a file
// path too long to read whole, a command line that does not fit (over 32,767
// characters: a message says so), a file whose name the ANSI code page cannot
// spell and that has no short name (a message names it), or when the program
// cannot be started.
bool LaunchMainProgram(IDataObject* dataObject, int verb, int placeRule, int action, const char* targetFolder,
                       const ExtractOptions* extract, const CompressOptions* compress);

// Starts `program` (a full path) with `commandLine`, which begins with the
// quoted program path, without a command interpreter and without waiting.
// Tests replace it to see the command line instead.
using PakeloStarter = bool (*)(const char* program, char* commandLine);
extern PakeloStarter StartPakelo;
// The real start; `process`, when not null, receives the process handle, which
// the caller then closes.
bool StartDetachedProgram(const char* program, char* commandLine, HANDLE* process);
// The message for a selection too large for one command line.
void ShowSelectionTooLarge(HWND owner);

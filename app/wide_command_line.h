#pragma once
// The command line as Windows keeps it (UTF-16), made into the ANSI text the
// rest of the program reads, without letting best fit change a file name.
#include <string>

// The part after the program's own name (what WinMain's command line holds).
const wchar_t* SkipProgramName(const wchar_t* line);

// Converts `line` piece by piece: blanks and quotes stay where they are; a
// word (a path, or an option such as -d with its folder) whose characters the
// code page cannot all spell is replaced by its short 8.3 form, in quotes.
// False when a word has neither: *refused then names it and nothing is to be
// done with the request.
bool WideCommandLineToAnsi(const wchar_t* line, std::string* ansi, std::wstring* refused);

#pragma once
// File names that reach the program from outside (its command line, a drop,
// the open dialog, the shell's selection) arrive as UTF-16 and are turned into
// the ANSI code page here, exactly or not at all. Windows' own ANSI calls use
// best fit, which silently makes C:\data\résumé.zip into C:\data\resume.zip,
// another file that may exist beside it: the program must never act on such a
// look-alike.
#include <windows.h>

#include <cstddef>
#include <string>

enum class OutsideName {
    Exact,        // Every character has its own spelling in the code page.
    ShortName,    // It has not, but the file's 8.3 short name has: that is used.
    Unspellable,  // Neither the name nor a short name can be spelt.
    TooLong,      // The result does not fit.
};

// UTF-16 to the ANSI code page with best fit off; false when any character
// has no spelling of its own (nothing is substituted).
bool WideToAnsiExact(const wchar_t* text, size_t length, std::string* ansi);
// The ANSI code page to UTF-16.
std::wstring AnsiToWide(const char* text);

// A path from outside as an ANSI path: exactly, else its short name.
OutsideName OutsidePathToAnsi(const wchar_t* path, char* destination, size_t capacity);
OutsideName OutsidePathToAnsi(const std::wstring& path, std::string* ansi);

// The ANSI path of a file the bundled libraries extracted under its real name,
// given by its listing form (archives list a character the code page cannot
// spell as "_"). A component that exists as written is kept; another is looked
// for among the folder's entries whose listing form it is and replaced by that
// entry's short name. False when a component matches no entry, or more than
// one (which of them was meant cannot be told).
bool ResolveListedPath(const char* path, char* destination, size_t capacity);

// The real (UTF-16) path of the file listed as `path`, found the same way
// component by component, with each entry's own long name. False when a
// component matches no entry, or more than one.
bool ResolveListedPathWide(const char* path, std::wstring* wide);

// The message for a request refused because of the named file.
void ShowUnspellableName(HWND owner, const wchar_t* path);

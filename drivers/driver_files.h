#pragma once
#include <windows.h>

#include <cstddef>

// File and folder chores shared by the drivers that run console tools or
// extract through the current folder.

// `path` with the text after the last point of its file name replaced by
// `extension` (".<extension>" appended when the name has no point). false
// when it does not fit (the path is then unchanged).
bool WithExtension(char* path, size_t capacity, const char* extension);

// Whether two folder paths name the same folder (case-insensitive, a trailing
// backslash on either side ignored).
bool SameFolder(const char* a, const char* b);

// Whether `path` is `folder` or lies below it (case-insensitive).
bool IsInsideFolder(const char* path, const char* folder);

// The current folder, remembered when made and put back when it ends: every
// path out of an operation that changes the current folder restores it.
struct CurrentFolderKeeper {
    char folder[MAX_PATH];
    bool known;
    CurrentFolderKeeper();
    ~CurrentFolderKeeper();
    CurrentFolderKeeper(const CurrentFolderKeeper&) = delete;
    CurrentFolderKeeper& operator=(const CurrentFolderKeeper&) = delete;
};

// Empties the WorkFolder for a console tool that packs what it finds there:
// refused (false, with a message) when the sources being packed lie inside the
// WorkFolder, since emptying it would delete them.
bool ClearWorkFolderForSources(HWND owner);

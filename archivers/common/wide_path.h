#pragma once
// Output paths for members by their real (Unicode) names, created through the
// wide Windows calls, so that a name the ANSI code page cannot spell is still
// written under that name. The rules are those of safe_path.h: the result lies
// inside the destination whatever the name says.
#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "archivers/common/safe_path.h"

// The member name as a relative path with "\" separators, every component made
// safe; with keepFolders false only the last component. Empty when nothing is
// left. *tooLong when a component passes 255 or the whole 259 characters.
std::wstring ArcSafeRelativeNameW(const std::wstring& memberName, bool keepFolders, unsigned* fixes,
                                  bool* tooLong);

// The destination (ANSI, as the command line gives it; the current folder when
// empty) as a full path with a trailing backslash.
bool ArcFullFolderPathW(const char* destination, std::wstring* folder);

// The full, checked output path: destination, backslash, safe relative name.
ArcPathStatus ArcMakeOutputPathW(const char* destination, const std::wstring& memberName, bool keepFolders,
                                 std::wstring* output, unsigned* fixes);

// The name given to a member whose own name leaves nothing usable (empty, only
// separators, only "..") so that it is still extracted: "_unnamed_<number>".
std::wstring ArcSubstituteName(size_t number);

// Creates every missing folder of `path` up to its last separator (all of it
// when it ends with one). Fails when a component exists as a file.
bool ArcCreateFoldersForW(const std::wstring& path);

// The ANSI text a report line shows for a wide path ("_" for what the code
// page cannot spell).
std::string ArcReportName(const std::wstring& path);

// Folder time stamps are set after everything inside the folders is written,
// because each file written into a folder changes the folder's own time.
struct ArcFolderTime {
    std::wstring path;
    FILETIME modified;
};
struct ArcFolderTimes {
    std::vector<ArcFolderTime> folders;
};
void ArcRememberFolderTime(ArcFolderTimes* times, const std::wstring& folderPath, const FILETIME& modified);
// Sets every remembered folder's time, innermost first; returns how many failed.
size_t ArcRestoreFolderTimes(ArcFolderTimes* times);

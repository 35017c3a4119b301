#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

int FileExists(const char* path);
uint32_t FileSize32(const char* path);  // 0xFFFFFFFF when it cannot be opened.
// Creates every missing folder along the path (up to its last separator); the
// current directory is unchanged afterwards.
void MakeFolderPath(const char* path);
// Deletes the folder with its contents; the current directory is its parent
// afterwards. 1 when the folder was removed. Sub-folders whose names begin
// with a dot are left (and so their parents); a linked folder (junction) is
// removed as a link, its target is not entered.
int DeleteTree(const char* folder);
// Copies the source's files and sub-folders (not those beginning with a dot)
// into the existing destination, replacing files; the current directory is the
// source afterwards. Targets longer than MAX_PATH - 1 are skipped.
void CopyTree(const char* source, const char* destination);
// Creates the destination and copies the source into it; the current directory
// is unchanged afterwards.
void CopyFolder(const char* source, const char* destination);
// Copies the quoted names of `list` (relative to the current directory; a
// folder written as name\*.*) into destination\subFolder\. Names that would
// leave the target (a drive, a leading separator, "..", a ':') are skipped.
void CopyQuotedList(const char* list, const char* destination, const char* subFolder);
int ShellCopy(HWND owner, const char* sources, const char* destination, unsigned operationFlags);
// Special folder (0 desktop, 9 Send To) with a trailing backslash.
void GetSpecialFolderPath(char* destination, size_t capacity, int specialFolder);

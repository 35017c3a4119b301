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
// afterwards. 1 when the folder was removed.
int DeleteTree(const char* folder);
void CopyTree(const char* source, const char* destination);
void CopyFolder(const char* source, const char* destination);
void CopyQuotedList(const char* list, const char* destination, const char* subFolder);
int ShellCopy(HWND owner, const char* sources, const char* destination, unsigned operationFlags);
// Special folder (0 desktop, 9 Send To) with a trailing backslash.
void GetSpecialFolderPath(char* destination, size_t capacity, int specialFolder);

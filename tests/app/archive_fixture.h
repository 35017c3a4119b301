#pragma once
#include <windows.h>

#include <string>

// An archive to open in the main window of a Pakelo session.

// Removing the work folder at shutdown leaves the current folder in the
// program folder; with unlha32.dll there, later sessions of this test program
// would find the library through it. Each archive test puts it back.
struct KeepCurrentFolder {
    char saved[MAX_PATH] = {};
    KeepCurrentFolder() { GetCurrentDirectoryA(MAX_PATH, saved); }
    ~KeepCurrentFolder() { SetCurrentDirectoryA(saved); }
};

// A program folder with the LZH library and data.lzh, made by jlha: big.bin
// (3000 bytes), a.txt (17 bytes) and docs/c.txt (1 byte).
std::string FolderWithArchive(const std::string& name);
// Opens the archive without the opening progress dialog.
void OpenQuietly(HWND window, const std::string& archive);

#pragma once
// The files an add command names: the member list of quoted names relative to
// the current folder, "dir\*.*" for a whole folder, wildcards, or the bare "*.*"
// for everything in the current folder.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "archivers/common/command_line.h"
#include "archivers/common/report.h"

struct ArcSourceFile {
    std::string path;         // As it is opened (relative to the current folder, or as given).
    std::string archiveName;  // As it is stored: relative, "\" separators, no drive, no "..".
    bool isFolder = false;
    uint64_t size = 0;
    FILETIME modified = {};
    DWORD attributes = 0;
};

struct ArcSourceOptions {
    bool recurseFolders = true;   // Folders named or matched are entered, with all below.
    bool includeFolders = true;   // Folders become folder entries of their own.
    // Full paths never added (the archive being written and its temporary file).
    std::vector<std::string> excluded;
};

// Collects the files in list order, each once. Names that match nothing get a
// report line; returns false when nothing at all was found. Folder links
// (reparse points) are added as folder entries but never entered.
bool ArcCollectSources(const ArcCommand& command, const ArcSourceOptions& options,
                       std::vector<ArcSourceFile>* files, ArcReport* report);

// The full path of `path` (relative to the current folder), or `path` itself
// when it has none.
std::string ArcFullPath(const std::string& path);
// Whether anything (file or folder) exists at `path`.
bool ArcPathExists(const char* path);

#pragma once
#include <cstddef>

// Shortcuts and drop entries in the SendTo folder and on the desktop.

// The six files the installer may create, in the order of the installer's
// check boxes: three in the SendTo folder, three on the desktop. The drop
// entries are empty files whose extension the shell extension serves.
struct EntryFile {
    int specialFolder;  // CSIDL_SENDTO or CSIDL_DESKTOP.
    const char* name;   // The file's name.
    bool isShortcut;    // A shell link to Pakelo (its name without ".lnk" is the link's name).
    bool isExtract;     // A drop entry: extract (true) or compress (false).
};
const int EntryFileCount = 6;
extern const EntryFile EntryFiles[EntryFileCount];

// The shell's special folder, without a trailing backslash; false and an empty
// text when the shell does not know it.
bool SpecialFolderPath(int specialFolder, char* path, size_t capacity);
// folder + "\" + name, false when it does not fit into MAX_PATH.
bool JoinFolderPath(char* path, size_t capacity, const char* folder, const char* name);

// A shell link folder\name.lnk to `target`, described by `name` and working in
// the target's folder. Nothing happens when the link cannot be made or saved.
void CreateShortcut(const char* target, const char* folder, const char* name);
// An empty file folder\name, replacing one that is there.
void CreateDropEntry(const char* folder, const char* name);
// Whether the special folder's entry file can be opened for reading.
bool EntryFileExists(const EntryFile& entry);
void DeleteEntryFile(const EntryFile& entry);

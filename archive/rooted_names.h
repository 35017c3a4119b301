#pragma once
#include <cstdint>
#include <vector>

#include "drivers/archive_entry.h"

// Members stored with rooted names (beginning with a separator): an archiver
// that does not confine them writes them at the root of the destination's
// drive, and the repair moves them into the destination afterwards. Only files
// that the extraction itself created are moved: before it, the snapshot notes
// which of those root paths already existed (they are the user's files, never
// the archive's), and which of their folders.
struct RootedNameSnapshot {
    char drive = 0;                  // The destination's drive letter; 0: no repair.
    std::vector<uint8_t> existed;    // Per entry: bit 0 the file, bit 1 its folder.
};

// The root path of a rooted member on the drive: "C:" followed by the name.
// false when the name is not rooted or the path does not fit.
bool RootedSourcePath(char drive, const char* memberName, char* path, size_t capacity);

void TakeRootedNameSnapshot(const char* destination, const ArchiveEntry* entries, int count,
                            RootedNameSnapshot* snapshot);
// Moves every rooted member that the extraction wrote at the drive's root to
// the destination followed by the name without its first character, creating
// its folders, then removes the source's folder when the extraction created it
// and it is empty now. Names that would leave the destination (a ".." or a ':'
// in them) are left alone. Gives the number of files moved.
int MoveRootedMembers(const char* destination, const ArchiveEntry* entries, int count,
                      const RootedNameSnapshot& snapshot);

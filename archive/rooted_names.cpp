// Repair of members with rooted names after an extraction (see rooted_names.h).
#include "archive/rooted_names.h"

#include <cstring>

#include "common/file_utils.h"
#include "common/path_utils.h"
#include "common/text.h"

static bool IsSeparator(char c) { return c == '\\' || c == '/'; }

static bool IsRootedName(const char* name) { return IsSeparator(name[0]); }

bool RootedSourcePath(char drive, const char* memberName, char* path, size_t capacity) {
    if (!IsRootedName(memberName)) return false;
    char prefix[3] = {drive, ':', '\0'};
    return CopyText(path, capacity, prefix) && AppendText(path, capacity, memberName);
}

static bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The folder of a path up to and including its last separator; false for a
// path directly at the drive's root (that folder is never ours to remove).
static bool ParentFolder(const char* path, char* folder, size_t capacity) {
    if (!CopyText(folder, capacity, path)) return false;
    char* separator = FindSeparator(folder, 1);
    if (!separator || separator == folder + 2) return false;
    separator[1] = '\0';
    return true;
}

static bool Exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

static bool IsPlainFile(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void TakeRootedNameSnapshot(const char* destination, const ArchiveEntry* entries, int count,
                            RootedNameSnapshot* snapshot) {
    snapshot->existed.assign(count > 0 ? (size_t)count : 0, 0);
    snapshot->drive = (IsDriveLetter(destination[0]) && destination[1] == ':') ? destination[0] : 0;
    if (!snapshot->drive) return;
    for (int i = 0; i < count; ++i) {
        char source[MAX_PATH];
        if (!RootedSourcePath(snapshot->drive, entries[i].fileName, source, sizeof source)) continue;
        uint8_t flags = Exists(source) ? 1 : 0;
        char folder[MAX_PATH];
        if (!ParentFolder(source, folder, sizeof folder) || Exists(folder)) flags |= 2;
        snapshot->existed[(size_t)i] = flags;
    }
}

// A name that stays inside the folder it is appended to: no ':' and no ".."
// component.
static bool IsConfinedRelativeName(const char* name) {
    if (FindSingleByteChar(name, ':', 0)) return false;
    const char* component = name;
    while (*component) {
        const char* end = FindSeparator(component, 0);
        size_t length = end ? (size_t)(end - component) : strlen(component);
        if (length == 2 && component[0] == '.' && component[1] == '.') return false;
        if (!end) break;
        component = end + 1;
    }
    return true;
}

static bool FullPathOf(const char* path, char* full, size_t capacity) {
    DWORD length = GetFullPathNameA(path, (DWORD)capacity, full, nullptr);
    return length > 0 && length < capacity;
}

// The target's full path begins with the destination's full path.
static bool LiesInside(const char* target, const char* destination) {
    char fullTarget[MAX_PATH], fullDestination[MAX_PATH];
    if (!FullPathOf(target, fullTarget, sizeof fullTarget) ||
        !FullPathOf(destination, fullDestination, sizeof fullDestination) ||
        !AddTrailingBackslash(fullDestination, sizeof fullDestination))
        return false;
    size_t length = strlen(fullDestination);
    if (strlen(fullTarget) <= length) return false;
    return CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, fullTarget, (int)length, fullDestination,
                          (int)length) == CSTR_EQUAL;
}

int MoveRootedMembers(const char* destination, const ArchiveEntry* entries, int count,
                      const RootedNameSnapshot& snapshot) {
    if (!snapshot.drive || snapshot.existed.size() < (size_t)count) return 0;
    int moved = 0;
    for (int i = 0; i < count; ++i) {
        const char* name = entries[i].fileName;
        char source[MAX_PATH];
        if (!RootedSourcePath(snapshot.drive, name, source, sizeof source)) continue;
        uint8_t existed = snapshot.existed[(size_t)i];
        // A path that was there before the extraction belongs to the user.
        if ((existed & 1) || !IsPlainFile(source)) continue;
        char target[MAX_PATH];
        if (!IsConfinedRelativeName(name + 1) || !CopyText(target, destination) || !AppendText(target, name + 1) ||
            !LiesInside(target, destination))
            continue;
        MakeFolderPath(target);
        if (MoveFileA(source, target)) ++moved;
        char folder[MAX_PATH];
        if (!(existed & 2) && ParentFolder(source, folder, sizeof folder)) RemoveDirectoryA(folder);
    }
    return moved;
}

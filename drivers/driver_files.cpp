#include "drivers/driver_files.h"

#include <cstring>

#include "common/file_utils.h"
#include "common/path_utils.h"
#include "common/text.h"
#include "settings/settings.h"

bool WithExtension(char* path, size_t capacity, const char* extension) {
    char result[MAX_PATH];
    if (!CopyText(result, path)) return false;
    char* point = FindSingleByteChar(FileNamePart(result), '.', 1);
    if (point) point[1] = '\0';
    else if (!AppendText(result, ".")) return false;
    return AppendText(result, extension) && CopyText(path, capacity, result);
}

// The folder with exactly one trailing backslash, for comparisons.
static bool FolderForm(const char* folder, char* destination, size_t capacity) {
    return CopyText(destination, capacity, folder) && AddTrailingBackslash(destination, capacity);
}

bool SameFolder(const char* a, const char* b) {
    char left[MAX_PATH + 1], right[MAX_PATH + 1];
    if (!FolderForm(a, left, sizeof left) || !FolderForm(b, right, sizeof right)) return false;
    return lstrcmpiA(left, right) == 0;
}

bool IsInsideFolder(const char* path, const char* folder) {
    char inner[MAX_PATH + 1], outer[MAX_PATH + 1];
    if (!FolderForm(path, inner, sizeof inner) || !FolderForm(folder, outer, sizeof outer)) return false;
    size_t length = strlen(outer);
    if (strlen(inner) < length) return false;
    inner[length] = '\0';
    return lstrcmpiA(inner, outer) == 0;
}

CurrentFolderKeeper::CurrentFolderKeeper() {
    DWORD length = GetCurrentDirectoryA(sizeof folder, folder);
    known = length > 0 && length < sizeof folder;
}

CurrentFolderKeeper::~CurrentFolderKeeper() {
    if (known) SetCurrentDirectoryA(folder);
}

bool ClearWorkFolderForSources(HWND owner) {
    char current[MAX_PATH];
    DWORD length = GetCurrentDirectoryA(sizeof current, current);
    if (length == 0 || length >= sizeof current || WorkFolder[0] == '\0' || IsInsideFolder(current, WorkFolder)) {
        MessageBoxA(owner, "作業フォルダの中のファイルはこの形式に圧縮できません", "警告", MB_OK | MB_ICONWARNING);
        return false;
    }
    DeleteTree(WorkFolder);
    SetCurrentDirectoryA(current);  // DeleteTree leaves the current folder at the work folder's parent.
    MakeFolderPath(WorkFolder);
    CreateDirectoryA(WorkFolder, nullptr);
    return true;
}

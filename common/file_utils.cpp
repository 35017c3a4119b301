#include "common/file_utils.h"

#include <shlobj.h>
#include <shellapi.h>

#include <cstring>
#include <string>

#include "common/outside_names.h"
#include "common/path_utils.h"
#include "common/text.h"

// The ANSI file functions take at most MAX_PATH - 1 bytes; a longer target is
// skipped rather than cut, so that nothing lands under a shortened name.
static bool FitsPath(const std::string& path) { return path.size() < MAX_PATH; }

static bool EndsWithSeparator(const std::string& path) {
    const char* separator = FindSeparator(path.c_str(), 1);
    return separator && separator[1] == '\0';
}

static std::string CurrentDirectory() {
    char buffer[MAX_PATH];
    DWORD length = GetCurrentDirectoryA(MAX_PATH, buffer);
    if (length == 0 || length >= MAX_PATH) return std::string();
    return std::string(buffer, length);
}

static HANDLE OpenForReading(const char* path) {
    return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

int FileExists(const char* path) {
    HANDLE file = OpenForReading(path);
    if (file == INVALID_HANDLE_VALUE) return 0;
    CloseHandle(file);
    return 1;
}

uint32_t FileSize32(const char* path) {
    HANDLE file = OpenForReading(path);
    if (file == INVALID_HANDLE_VALUE) return 0xFFFFFFFFu;
    DWORD size = GetFileSize(file, nullptr);
    CloseHandle(file);
    return size;
}

static bool IsFolder(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void MakeFolderPath(const char* path) {
    // Works with the prefixes themselves, so the current directory is never
    // changed.
    if (IsFolder(path)) return;
    std::string prefix;
    const char* start = path;
    for (const char* separator = FindSeparator(start, 0); separator; separator = FindSeparator(separator + 1, 0)) {
        prefix.assign(path, (size_t)(separator - path) + 1);
        if (!IsFolder(prefix.c_str())) CreateDirectoryA(prefix.c_str(), nullptr);
    }
}

// A junction or symbolic link to a folder is removed or skipped as a link: its
// target is somebody else's folder.
static bool IsLinkedFolder(const WIN32_FIND_DATAW& found) {
    return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The folder helpers walk with the wide calls: extracted members may carry
// names the ANSI code page cannot spell, and the ANSI search reports those as
// best-fit look-alikes (résumé.txt as resume.txt), which would delete or copy
// some other file.
static std::wstring CurrentDirectoryW() {
    wchar_t buffer[MAX_PATH];
    DWORD length = GetCurrentDirectoryW(MAX_PATH, buffer);
    if (length == 0 || length >= MAX_PATH) return std::wstring();
    return std::wstring(buffer, length);
}

static std::wstring JoinPathW(const std::wstring& folder, const wchar_t* name) {
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') return folder + L"\\" + name;
    return folder + name;
}

static int DeleteTreeW(const wchar_t* folder) {
    if (!SetCurrentDirectoryW(folder)) return 0;
    // The folder is removed by its full name after leaving it, so that a relative
    // name with several components still reaches it from the parent.
    std::wstring fullName = CurrentDirectoryW();
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(L"*.*", &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                if (found.cFileName[0] == L'.') continue;
                if (IsLinkedFolder(found)) {
                    RemoveDirectoryW(found.cFileName);
                } else {
                    DeleteTreeW(found.cFileName);
                    SetCurrentDirectoryW(fullName.c_str());
                }
            } else {
                SetFileAttributesW(found.cFileName, FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(found.cFileName);
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    SetCurrentDirectoryW(L"..");
    if (fullName.empty()) return 0;
    return RemoveDirectoryW(fullName.c_str()) ? 1 : 0;
}

int DeleteTree(const char* folder) { return DeleteTreeW(AnsiToWide(folder).c_str()); }

// The full form of `path` as seen from the current directory, or the path
// itself when it cannot be resolved.
static std::wstring FullPathW(const std::wstring& path) {
    wchar_t buffer[MAX_PATH];
    DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, buffer, nullptr);
    if (length == 0 || length >= MAX_PATH) return path;
    return std::wstring(buffer, length);
}

static void CopyTreeW(const wchar_t* source, const std::wstring& destinationFolder) {
    // A relative destination means the same folder after entering the source.
    std::wstring destination = FullPathW(destinationFolder);
    if (!SetCurrentDirectoryW(source)) return;
    // Each sub-folder's copy ends in that sub-folder; coming back by the full
    // name (rather than "..") keeps this level right even when entering failed.
    std::wstring here = CurrentDirectoryW();
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(L"*.*", &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring target = JoinPathW(destination, found.cFileName);
        if (target.size() >= MAX_PATH) continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (found.cFileName[0] == L'.' || IsLinkedFolder(found)) continue;
            CreateDirectoryW(target.c_str(), nullptr);
            CopyTreeW(found.cFileName, target);
            SetCurrentDirectoryW(here.c_str());
        } else {
            CopyFileW(found.cFileName, target.c_str(), FALSE);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

void CopyTree(const char* source, const char* destinationFolder) {
    CopyTreeW(AnsiToWide(source).c_str(), AnsiToWide(destinationFolder));
}

void CopyFolder(const char* source, const char* destination) {
    std::string saved = CurrentDirectory();
    std::string target = destination;
    if (!EndsWithSeparator(target)) target += "\\";
    MakeFolderPath(target.c_str());
    CopyTree(source, destination);
    if (!saved.empty()) SetCurrentDirectoryA(saved.c_str());
}

// A list name must stay below the target folder: no drive, no root, no "..",
// no stream name.
static bool IsConfinedName(const std::string& name) {
    if (name.empty()) return false;
    if (name[0] == '\\' || name[0] == '/') return false;
    if (FindSingleByteChar(name.c_str(), ':', 0)) return false;
    const char* component = name.c_str();
    for (;;) {
        const char* separator = FindSeparator(component, 0);
        size_t length = separator ? (size_t)(separator - component) : strlen(component);
        if (length == 2 && component[0] == '.' && component[1] == '.') return false;
        if (!separator) return true;
        component = separator + 1;
    }
}

// Splits the list into its names: quoted names, or bare words between blanks.
static bool NextListName(const char** cursor, std::string* name) {
    const char* p = *cursor;
    while (*p == ' ') ++p;
    if (*p == '\0') return false;
    const char* start;
    const char* end;
    if (*p == '"') {
        start = ++p;
        while (*p != '\0' && *p != '"') p += CharLength(p);
        end = p;
        if (*p == '"') ++p;
    } else {
        start = p;
        while (*p != '\0' && *p != ' ') p += CharLength(p);
        end = p;
    }
    name->assign(start, (size_t)(end - start));
    *cursor = p;
    return true;
}

void CopyQuotedList(const char* list, const char* destination, const char* subFolder) {
    std::string targetFolder = destination;
    if (!EndsWithSeparator(targetFolder)) targetFolder += "\\";
    if (subFolder && subFolder[0] != '\0') {
        targetFolder += subFolder;
        if (!EndsWithSeparator(targetFolder)) targetFolder += "\\";
    }
    if (!FitsPath(targetFolder)) return;
    MakeFolderPath(targetFolder.c_str());

    static const char folderSuffix[] = "\\*.*";
    const size_t suffixLength = sizeof folderSuffix - 1;
    const char* cursor = list;
    std::string name;
    while (NextListName(&cursor, &name)) {
        bool isFolder = name.size() > suffixLength &&
                        name.compare(name.size() - suffixLength, suffixLength, folderSuffix) == 0;
        if (isFolder) name.resize(name.size() - suffixLength);
        if (!IsConfinedName(name)) continue;
        std::string target = targetFolder + name;
        if (isFolder) {
            target += "\\";
            if (!FitsPath(target)) continue;
            CopyFolder(name.c_str(), target.c_str());
        } else {
            if (!FitsPath(target)) continue;
            MakeFolderPath(target.c_str());  // A name with a folder part needs that folder.
            CopyFileA(name.c_str(), target.c_str(), FALSE);
        }
    }
}

int ShellCopy(HWND owner, const char* sources, const char* destination, unsigned operationFlags) {
    // The shell reads the destination as a list too, so it needs two zeros.
    std::string target = destination;
    target.push_back('\0');
    SHFILEOPSTRUCTA operation = {};
    operation.hwnd = owner;
    operation.wFunc = FO_COPY;
    operation.pFrom = sources;
    operation.pTo = target.c_str();
    operation.fFlags = (FILEOP_FLAGS)operationFlags;
    return SHFileOperationA(&operation);
}

void GetSpecialFolderPath(char* destination, size_t capacity, int specialFolder) {
    if (capacity == 0) return;
    char path[MAX_PATH];
    if (FAILED(SHGetFolderPathA(nullptr, specialFolder, nullptr, SHGFP_TYPE_CURRENT, path))) {
        destination[0] = '\0';
        return;
    }
    if (!CopyText(destination, capacity, path) || !AddTrailingBackslash(destination, capacity))
        destination[0] = '\0';
}

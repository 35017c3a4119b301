#include "setup/shortcuts.h"

#include <windows.h>
#include <shlobj.h>

#include "common/path_utils.h"
#include "common/text.h"

const EntryFile EntryFiles[EntryFileCount] = {
    {CSIDL_SENDTO, "Pakeloで開く.lnk", true, false},
    {CSIDL_SENDTO, "Pakeloで解凍.PakeloExtract", false, true},
    {CSIDL_SENDTO, "Pakeloで圧縮.PakeloCompress", false, false},
    {CSIDL_DESKTOP, "Pakelo.lnk", true, false},
    {CSIDL_DESKTOP, "解凍.PakeloExtract", false, true},
    {CSIDL_DESKTOP, "圧縮.PakeloCompress", false, false},
};

bool SpecialFolderPath(int specialFolder, char* path, size_t capacity) {
    char found[MAX_PATH];
    if (capacity == 0) return false;
    if (FAILED(SHGetFolderPathA(nullptr, specialFolder, nullptr, SHGFP_TYPE_CURRENT, found)) ||
        !CopyText(path, capacity, found)) {
        path[0] = '\0';
        return false;
    }
    return true;
}

bool JoinFolderPath(char* path, size_t capacity, const char* folder, const char* name) {
    if (capacity > MAX_PATH) capacity = MAX_PATH;
    return FormatText(path, capacity, "%s\\%s", folder, name);
}

void CreateShortcut(const char* target, const char* folder, const char* name) {
    char linkPath[MAX_PATH];
    char linkName[MAX_PATH];
    if (!FormatText(linkName, sizeof linkName, "%s.lnk", name) ||
        !JoinFolderPath(linkPath, sizeof linkPath, folder, linkName))
        return;
    WCHAR wideLinkPath[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, linkPath, -1, wideLinkPath, MAX_PATH) == 0) return;
    // The working folder is the target's folder: the target cut before its
    // last separator.
    char workingFolder[MAX_PATH];
    CopyText(workingFolder, target);
    if (char* separator = FindSeparator(workingFolder, 1)) *separator = '\0';

    HRESULT initialised = CoInitialize(nullptr);
    IShellLinkA* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, (void**)&link))) {
        // No arguments: the shell passes what is sent to the link as plain
        // paths, which Pakelo takes as a list of files.
        link->SetPath(target);
        link->SetDescription(name);
        link->SetWorkingDirectory(workingFolder);
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, (void**)&file))) {
            file->Save(wideLinkPath, TRUE);
            file->Release();
        }
        link->Release();
    }
    if (SUCCEEDED(initialised)) CoUninitialize();
}

void CreateDropEntry(const char* folder, const char* name) {
    char path[MAX_PATH];
    if (!JoinFolderPath(path, sizeof path, folder, name)) return;
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

static bool EntryFilePath(const EntryFile& entry, char* path, size_t capacity) {
    char folder[MAX_PATH];
    return SpecialFolderPath(entry.specialFolder, folder, sizeof folder) &&
           JoinFolderPath(path, capacity, folder, entry.name);
}

bool EntryFileExists(const EntryFile& entry) {
    char path[MAX_PATH];
    if (!EntryFilePath(entry, path, sizeof path)) return false;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

void DeleteEntryFile(const EntryFile& entry) {
    char path[MAX_PATH];
    if (EntryFilePath(entry, path, sizeof path)) DeleteFileA(path);
}

#include "tests/support/test_paths.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

std::string TestProgramFolder() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

std::string BuildBinFolder() {
    std::string tests = TestProgramFolder();  // ...\build\tests\ .
    std::string build = tests.substr(0, tests.find_last_of('\\', tests.size() - 2) + 1);
    return build + "bin\\";
}

// Works on UTF-16 names: a test (or a reference tool on the Unix side) may leave
// names that the ANSI code page cannot spell, and those must go too.
static void RemoveTreeWide(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring full = folder + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                // A linked folder: remove the link, never what it points to.
                RemoveDirectoryW(full.c_str());
                DeleteFileW(full.c_str());
            } else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTreeWide(full + L"\\");
            } else {
                SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(full.c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

static void RemoveTree(const std::string& folder) {
    int length = MultiByteToWideChar(CP_ACP, 0, folder.c_str(), -1, nullptr, 0);
    if (length <= 0) return;
    std::vector<wchar_t> wide(length);
    MultiByteToWideChar(CP_ACP, 0, folder.c_str(), -1, wide.data(), length);
    RemoveTreeWide(std::wstring(wide.data()));
}

std::string MakeScratchFolder(const std::string& name) {
    std::string root = TestProgramFolder() + "scratch\\";
    CreateDirectoryA(root.c_str(), nullptr);
    std::string folder = root + name + "\\";
    RemoveTree(folder);
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

bool ReadWholeFile(const std::string& path, std::string* contents) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return false;
    contents->clear();
    char block[65536];
    size_t got;
    while ((got = fread(block, 1, sizeof block, file)) > 0) contents->append(block, got);
    fclose(file);
    return true;
}

bool ReadWholeFileW(const std::wstring& path, std::string* contents) {
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file) return false;
    contents->clear();
    char block[65536];
    size_t got;
    while ((got = fread(block, 1, sizeof block, file)) > 0) contents->append(block, got);
    fclose(file);
    return true;
}

bool WriteWholeFileW(const std::wstring& path, const std::string& contents) {
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file) return false;
    bool ok = fwrite(contents.data(), 1, contents.size(), file) == contents.size();
    return fclose(file) == 0 && ok;
}

std::wstring Widen(const std::string& ansi) {
    if (ansi.empty()) return std::wstring();
    int length = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), &wide[0], length);
    return wide;
}

bool WriteWholeFile(const std::string& path, const std::string& contents) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = fwrite(contents.data(), 1, contents.size(), file) == contents.size();
    return fclose(file) == 0 && ok;
}

std::string UnixPath(const std::string& windowsPath) {
    // Wine maps drive Z: to the Unix root; the build and scratch folders live there.
    std::string path = windowsPath;
    if (path.size() >= 2 && (path[0] == 'Z' || path[0] == 'z') && path[1] == ':') path = path.substr(2);
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

int RunUnixCommand(const std::string& commandLine) {
    // Wine starts a Unix program given by its Unix path, but neither waits for it
    // nor passes its exit code back: the shell writes the code into a file (under
    // a temporary name, renamed when complete) and this waits for that file.
    static int counter = 0;
    char statusName[64];
    snprintf(statusName, sizeof statusName, "unix_status_%lu_%d", GetCurrentProcessId(), counter++);
    std::string statusPath = TestProgramFolder() + statusName;
    DeleteFileA(statusPath.c_str());
    std::string script = "( " + commandLine + " ); echo $? > '" + UnixPath(statusPath) +
                         ".part' && mv '" + UnixPath(statusPath) + ".part' '" + UnixPath(statusPath) + "'";
    // Wine splits the command line by the Windows rules: backslashes are literal
    // unless a run of them precedes a quote, where each is doubled and the quote
    // escaped. A Shift-JIS second byte 0x5C (in 表) is part of its character.
    std::string line = "/bin/sh -c \"";
    size_t backslashes = 0;
    for (size_t i = 0; i < script.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(script[i]);
        if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < script.size()) {
            line += script.substr(i, 2);
            ++i;
            backslashes = 0;
            continue;
        }
        if (c == '\\') {
            ++backslashes;
            line += '\\';
            continue;
        }
        if (c == '"') {
            line.append(backslashes + 1, '\\');
        }
        backslashes = 0;
        line += script[i];
    }
    line.append(backslashes, '\\');
    line += "\"";
    int wideLength = MultiByteToWideChar(CP_ACP, 0, line.c_str(), -1, nullptr, 0);
    std::vector<wchar_t> wide(wideLength);
    MultiByteToWideChar(CP_ACP, 0, line.c_str(), -1, wide.data(), wideLength);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, wide.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return -1;
    // A Unix program gets no Windows process: 32-bit Wine then answers with a
    // null process handle and a thread "handle" that is no handle of ours,
    // and closing it would close whatever this process holds under that
    // number (COM's registry key, for one).
    if (process.hProcess) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    std::string status;
    for (int waited = 0; !ReadWholeFile(statusPath, &status); waited += 10) {
        if (waited > 600000) return -1;
        Sleep(10);
    }
    DeleteFileA(statusPath.c_str());
    return atoi(status.c_str());
}

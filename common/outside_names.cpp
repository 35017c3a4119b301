#include "common/outside_names.h"

#include <cwchar>
#include <vector>

#include "common/path_utils.h"
#include "common/text.h"

bool WideToAnsiExact(const wchar_t* text, size_t length, std::string* ansi) {
    ansi->clear();
    if (length == 0) return true;
    if (length > 0x3FFFFFF) return false;
    int size = (int)length;
    BOOL usedDefault = FALSE;
    int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, size, nullptr, 0, nullptr, &usedDefault);
    if (bytes <= 0 || usedDefault) return false;
    std::vector<char> buffer((size_t)bytes);
    usedDefault = FALSE;
    if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, size, buffer.data(), bytes, nullptr, &usedDefault) !=
            bytes ||
        usedDefault)
        return false;
    // The round trip must give the same text back: then the ANSI name opens
    // exactly the file that was named, and no other.
    std::vector<wchar_t> back((size_t)size + 1);
    int wide = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, buffer.data(), bytes, back.data(), size + 1);
    if (wide != size || wmemcmp(back.data(), text, length) != 0) return false;
    ansi->assign(buffer.data(), buffer.size());
    return true;
}

std::wstring AnsiToWide(const char* text) {
    int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 1) return std::wstring();
    std::vector<wchar_t> wide((size_t)length);
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
    return std::wstring(wide.data(), (size_t)length - 1);
}

OutsideName OutsidePathToAnsi(const std::wstring& path, std::string* ansi) {
    if (WideToAnsiExact(path.data(), path.size(), ansi)) return OutsideName::Exact;
    // The short name exists only for a file or folder that exists, and only on
    // volumes that keep 8.3 names; it is checked like the long one.
    wchar_t shortPath[MAX_PATH * 2];
    DWORD length = GetShortPathNameW(path.c_str(), shortPath, MAX_PATH * 2);
    if (length > 0 && length < MAX_PATH * 2 && WideToAnsiExact(shortPath, length, ansi)) return OutsideName::ShortName;
    ansi->clear();
    return OutsideName::Unspellable;
}

OutsideName OutsidePathToAnsi(const wchar_t* path, char* destination, size_t capacity) {
    if (capacity > 0) destination[0] = '\0';
    std::string ansi;
    OutsideName result = OutsidePathToAnsi(std::wstring(path), &ansi);
    if (result == OutsideName::Unspellable) return result;
    if (ansi.size() >= capacity || !CopyText(destination, capacity, ansi.c_str())) {
        if (capacity > 0) destination[0] = '\0';
        return OutsideName::TooLong;
    }
    return result;
}

// The listing form of a name: "_" for each character the code page lacks.
static std::string ListingForm(const wchar_t* name) {
    int size = (int)wcslen(name);
    if (size == 0) return std::string();
    BOOL usedDefault = FALSE;
    int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name, size, nullptr, 0, "_", &usedDefault);
    if (bytes <= 0) return std::string();
    std::vector<char> text((size_t)bytes);
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name, size, text.data(), bytes, "_", &usedDefault);
    return std::string(text.data(), text.size());
}

// The one entry of `folder` (ANSI, ending in a backslash) listed as `component`,
// by its short name.
static bool FindListedEntry(const std::string& folder, const std::string& component, std::string* found) {
    std::wstring wideFolder = AnsiToWide(folder.c_str());
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((wideFolder + L"*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return false;
    int matches = 0;
    do {
        if (ListingForm(entry.cFileName) != component) continue;
        ++matches;
        std::string shortName;
        wchar_t shortPath[MAX_PATH * 2];
        std::wstring full = wideFolder + entry.cFileName;
        DWORD length = GetShortPathNameW(full.c_str(), shortPath, MAX_PATH * 2);
        if (length > 0 && length < MAX_PATH * 2 && WideToAnsiExact(shortPath, length, &shortName)) *found = shortName;
        else found->clear();
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return matches == 1 && !found->empty();
}

bool ResolveListedPath(const char* path, char* destination, size_t capacity) {
    if (capacity > 0) destination[0] = '\0';
    std::string resolved;
    if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) {
        resolved = path;
    } else {
        // Component by component below the first one (the drive or the root).
        std::string rest = path;
        size_t cut = rest.find('\\');
        if (cut == std::string::npos) return false;
        resolved = rest.substr(0, cut + 1);
        rest.erase(0, cut + 1);
        while (!rest.empty()) {
            const char* separator = FindSingleByteChar(rest.c_str(), '\\', 0);
            std::string component = separator ? rest.substr(0, (size_t)(separator - rest.c_str())) : rest;
            rest.erase(0, separator ? component.size() + 1 : rest.size());
            std::string candidate = resolved + component;
            if (GetFileAttributesA(candidate.c_str()) == INVALID_FILE_ATTRIBUTES) {
                std::string shortPath;
                if (!FindListedEntry(resolved, component, &shortPath)) return false;
                candidate = shortPath;
            }
            resolved = candidate + (rest.empty() ? "" : "\\");
        }
    }
    if (resolved.size() >= capacity) return false;
    return CopyText(destination, capacity, resolved.c_str());
}

// The one entry of `folder` (UTF-16, ending in a backslash) whose name is
// `component` or whose listing form it is, by its own long name.
static bool FindListedEntryWide(const std::wstring& folder, const std::string& component, std::wstring* found) {
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return false;
    int matches = 0;
    do {
        if (wcscmp(entry.cFileName, L".") == 0 || wcscmp(entry.cFileName, L"..") == 0) continue;
        if (ListingForm(entry.cFileName) != component) continue;
        ++matches;
        *found = entry.cFileName;
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return matches == 1;
}

bool ResolveListedPathWide(const char* path, std::wstring* wide) {
    wide->clear();
    std::wstring exact = AnsiToWide(path);
    if (GetFileAttributesW(exact.c_str()) != INVALID_FILE_ATTRIBUTES) {
        *wide = exact;
        return true;
    }
    // Component by component below the first one (the drive or the root).
    std::string rest = path;
    size_t cut = rest.find('\\');
    if (cut == std::string::npos) return false;
    std::wstring resolved = AnsiToWide(rest.substr(0, cut + 1).c_str());
    rest.erase(0, cut + 1);
    while (!rest.empty()) {
        const char* separator = FindSingleByteChar(rest.c_str(), '\\', 0);
        std::string component = separator ? rest.substr(0, (size_t)(separator - rest.c_str())) : rest;
        rest.erase(0, separator ? component.size() + 1 : rest.size());
        std::wstring candidate = resolved + AnsiToWide(component.c_str());
        if (GetFileAttributesW(candidate.c_str()) == INVALID_FILE_ATTRIBUTES) {
            std::wstring name;
            if (!FindListedEntryWide(resolved, component, &name)) return false;
            candidate = resolved + name;
        }
        resolved = candidate + (rest.empty() ? L"" : L"\\");
    }
    *wide = resolved;
    return true;
}

void ShowUnspellableName(HWND owner, const wchar_t* path) {
    // The name is shown wide: in the ANSI code page it could not be shown.
    std::wstring text = L"次のファイルの名前はこのシステムの文字コードで表せないため、処理できません。\n\n";
    text += path;
    MessageBoxW(owner, text.c_str(), L"お詫び", MB_OK | MB_ICONINFORMATION);
}

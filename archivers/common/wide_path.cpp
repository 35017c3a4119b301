#include "archivers/common/wide_path.h"

#include <algorithm>
#include <cwchar>

#include "archivers/common/member_name.h"

namespace {

constexpr size_t MaxComponent = 255;
constexpr size_t MaxPath = MAX_PATH - 1;  // Characters, without the terminating zero.

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }
bool IsLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

wchar_t FoldAscii(wchar_t c) {
    if (c >= L'a' && c <= L'z') return static_cast<wchar_t>(c - L'a' + L'A');
    if (c == L'/') return L'\\';
    return c;
}

bool SameText(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

bool EqualsIgnoringCase(const std::wstring& a, const char* b) {
    size_t length = strlen(b);
    if (a.size() != length) return false;
    for (size_t i = 0; i < length; ++i)
        if (FoldAscii(a[i]) != static_cast<wchar_t>(b[i])) return false;
    return true;
}

bool IsDeviceName(const std::wstring& component) {
    // The part before the first point, blanks at its end ignored ("NUL .txt").
    std::wstring base = component.substr(0, component.find(L'.'));
    while (!base.empty() && base.back() == L' ') base.pop_back();
    static const char* const fixed[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* name : fixed)
        if (EqualsIgnoringCase(base, name)) return true;
    if (base.size() == 4 && base[3] >= L'1' && base[3] <= L'9') {
        std::wstring stem = base.substr(0, 3);
        if (EqualsIgnoringCase(stem, "COM") || EqualsIgnoringCase(stem, "LPT")) return true;
    }
    return false;
}

bool IsRefusedChar(wchar_t c) {
    return c < 0x20 || c == L':' || c == L'<' || c == L'>' || c == L'"' || c == L'|' || c == L'?' ||
           c == L'*';
}

// Drops what makes a name absolute, as the ANSI rules do.
size_t SkipRootPrefix(const std::wstring& name, unsigned* fixes) {
    size_t p = 0;
    auto at = [&name](size_t i) { return i < name.size() ? name[i] : L'\0'; };
    if (IsSeparator(at(0)) && IsSeparator(at(1)) && (at(2) == L'?' || at(2) == L'.') && IsSeparator(at(3))) {
        p = 4;
        *fixes |= ArcFixPrefixDropped;
        if (FoldAscii(at(4)) == L'U' && FoldAscii(at(5)) == L'N' && FoldAscii(at(6)) == L'C' && IsSeparator(at(7)))
            p = 8;
    } else if (IsSeparator(at(0)) && IsSeparator(at(1))) {
        *fixes |= ArcFixPrefixDropped;  // \\server\share\x: the server and share become folders.
    }
    if (IsLetter(at(p)) && at(p + 1) == L':') {
        p += 2;
        *fixes |= ArcFixPrefixDropped;
    }
    if (IsSeparator(at(p))) {
        while (IsSeparator(at(p))) ++p;
        if (!(*fixes & ArcFixPrefixDropped)) *fixes |= ArcFixRootDropped;
    }
    return p;
}

DWORD AttributesOf(const std::wstring& path) { return GetFileAttributesW(path.c_str()); }

}  // namespace

std::wstring ArcSafeRelativeNameW(const std::wstring& memberName, bool keepFolders, unsigned* fixes,
                                  bool* tooLong) {
    *fixes = 0;
    *tooLong = false;
    std::vector<std::wstring> raw(1);
    for (size_t i = SkipRootPrefix(memberName, fixes); i < memberName.size(); ++i) {
        wchar_t c = memberName[i];
        if (IsSeparator(c)) {
            raw.emplace_back();
        } else if (IsRefusedChar(c)) {
            raw.back() += L'_';
            *fixes |= ArcFixCharsReplaced;
        } else {
            raw.back() += c;
        }
    }
    std::vector<std::wstring> kept;
    for (std::wstring& component : raw) {
        if (component.empty()) continue;
        if (component == L"." || component == L"..") {
            *fixes |= ArcFixDotsDropped;
            continue;
        }
        // Windows strips trailing dots and blanks, which would make "a.pdf " open
        // as "a.pdf": they become "_" so that the name stays what it looks like.
        for (size_t end = component.size(); end > 0 && (component[end - 1] == L'.' || component[end - 1] == L' ');
             --end) {
            component[end - 1] = L'_';
            *fixes |= ArcFixTrailingRenamed;
        }
        if (IsDeviceName(component)) {
            component.insert(0, L"_");
            *fixes |= ArcFixDeviceRenamed;
        }
        if (component.size() > MaxComponent) *tooLong = true;
        kept.push_back(component);
    }
    if (!keepFolders && kept.size() > 1) kept.erase(kept.begin(), kept.end() - 1);
    std::wstring result;
    for (const std::wstring& component : kept) {
        if (!result.empty()) result += L'\\';
        result += component;
    }
    if (result.size() > MaxPath) *tooLong = true;
    return result;
}

bool ArcFullFolderPathW(const char* destination, std::wstring* folder) {
    std::wstring given = destination && destination[0] ? ArcCodePageToWide(destination, strlen(destination)) : L".";
    wchar_t full[MAX_PATH * 2];
    DWORD length = GetFullPathNameW(given.c_str(), MAX_PATH * 2, full, nullptr);
    if (length == 0 || length >= MAX_PATH * 2) return false;
    std::wstring result(full, length);
    if (!IsSeparator(result.back())) result += L'\\';
    if (result.size() > MaxPath) return false;
    folder->swap(result);
    return true;
}

ArcPathStatus ArcMakeOutputPathW(const char* destination, const std::wstring& memberName, bool keepFolders,
                                 std::wstring* output, unsigned* fixes) {
    output->clear();
    bool tooLong = false;
    std::wstring relative = ArcSafeRelativeNameW(memberName, keepFolders, fixes, &tooLong);
    if (tooLong) return ArcPathStatus::TooLong;
    if (relative.empty()) return ArcPathStatus::Empty;
    std::wstring folder;
    if (!ArcFullFolderPathW(destination, &folder)) return ArcPathStatus::TooLong;
    std::wstring path = folder + relative;
    if (path.size() > MaxPath) return ArcPathStatus::TooLong;

    // The final check: the normalised path must be exactly what was built, and so
    // lie inside the destination. Anything Windows would reinterpret is refused.
    wchar_t full[MAX_PATH * 2];
    DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH * 2, full, nullptr);
    if (length == 0 || length >= MAX_PATH * 2) return ArcPathStatus::TooLong;
    std::wstring normalised(full, length);
    if (normalised.size() <= folder.size() || !SameText(normalised, path) ||
        !SameText(normalised.substr(0, folder.size()), folder))
        return ArcPathStatus::Outside;
    output->swap(path);
    return ArcPathStatus::Ok;
}

std::wstring ArcSubstituteName(size_t number) {
    wchar_t text[32];
    swprintf(text, 32, L"_unnamed_%u", static_cast<unsigned>(number));
    return text;
}

bool ArcCreateFoldersForW(const std::wstring& path) {
    size_t last = path.find_last_of(L"\\/");
    if (last == std::wstring::npos) return true;
    // Members mostly land in folders that exist by then: one look at the
    // innermost folder spares a look at every folder above it.
    if (last > 0) {
        DWORD attributes = AttributesOf(path.substr(0, last));
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
    }
    // Every separator after the root ("C:\" or "\\server\share\").
    size_t start = 0;
    if (path.size() >= 3 && path[1] == L':' && IsSeparator(path[2])) {
        start = 3;
    } else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        int separators = 0;
        for (start = 2; start < path.size() && separators < 2; ++start)
            if (IsSeparator(path[start])) ++separators;
    }
    for (size_t i = start; i < path.size(); ++i) {
        if (!IsSeparator(path[i])) continue;
        std::wstring folder = path.substr(0, i);
        DWORD attributes = AttributesOf(folder);
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
        } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return false;
        }
    }
    return true;
}

std::string ArcReportName(const std::wstring& path) {
    bool lossy = false;
    return ArcWideToCodePage(path, &lossy);
}

void ArcRememberFolderTime(ArcFolderTimes* times, const std::wstring& folderPath, const FILETIME& modified) {
    std::wstring path = folderPath;
    while (path.size() > 3 && IsSeparator(path.back())) path.pop_back();
    times->folders.push_back(ArcFolderTime{path, modified});
}

size_t ArcRestoreFolderTimes(ArcFolderTimes* times) {
    std::stable_sort(times->folders.begin(), times->folders.end(),
                     [](const ArcFolderTime& a, const ArcFolderTime& b) { return a.path.size() > b.path.size(); });
    // The sort keeps the archive's order among equal lengths, so a folder named
    // twice ends with the later entry's time.
    size_t failed = 0;
    for (const ArcFolderTime& folder : times->folders) {
        // Opening a folder needs FILE_FLAG_BACKUP_SEMANTICS; only its times change.
        HANDLE handle = CreateFileW(folder.path.c_str(), FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            ++failed;
            continue;
        }
        if (!SetFileTime(handle, nullptr, nullptr, &folder.modified)) ++failed;
        CloseHandle(handle);
    }
    times->folders.clear();
    return failed;
}

#include "archivers/common/source_files.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "archivers/common/kit_text.h"

namespace {

constexpr int MaxFolderDepth = 64;

struct Collector {
    const ArcSourceOptions* options;
    std::vector<ArcSourceFile>* files;
    ArcReport* report;
    std::set<std::string> seen;  // Real full paths in UTF-8, ASCII folded.
};

// A found entry: its real name, and the name in the code page, with "_" for
// each character the code page cannot spell.
struct Found {
    WIN32_FIND_DATAW data;
    std::string name;
    bool exact;
};

std::wstring Widen(const std::string& text) {
    if (text.empty()) return std::wstring();
    int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return std::string();
    int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                     nullptr);
    if (length <= 0) return std::string();
    std::string text(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &text[0], length, nullptr, nullptr);
    return text;
}

// The code page's spelling of a name, "_" for what it lacks; *exact tells
// whether nothing had to be replaced.
std::string AnsiName(const wchar_t* name, bool* exact) {
    int size = static_cast<int>(wcslen(name));
    *exact = true;
    if (size == 0) return std::string();
    BOOL usedDefault = FALSE;
    int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name, size, nullptr, 0, "_", &usedDefault);
    if (length <= 0) {
        *exact = false;
        return std::string();
    }
    std::string text(static_cast<size_t>(length), '\0');
    usedDefault = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name, size, &text[0], length, "_", &usedDefault);
    *exact = !usedDefault;
    return text;
}

Found MakeFound(const WIN32_FIND_DATAW& data) {
    Found found;
    found.data = data;
    found.name = AnsiName(data.cFileName, &found.exact);
    return found;
}

// One path being collected, in the code page and in UTF-16 side by side.
struct SourcePath {
    std::string ansi;
    std::wstring wide;
    bool exact = true;
};

SourcePath Child(const SourcePath& folder, const Found& found) {
    SourcePath child;
    const bool top = folder.ansi.empty();
    child.ansi = top ? found.name : folder.ansi + "\\" + found.name;
    child.wide = top ? std::wstring(found.data.cFileName) : folder.wide + L"\\" + found.data.cFileName;
    child.exact = folder.exact && found.exact;
    return child;
}

SourcePath Given(const std::string& ansi) { return SourcePath{ansi, Widen(ansi), true}; }

std::string FoldAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c == '/') c = '\\';
    }
    return text;
}

std::string WithBackslashes(const std::string& text) {
    std::string result;
    for (size_t i = 0; i < text.size();) {
        size_t step = ArcCharLength(text.c_str() + i);
        if (step == 1 && text[i] == '/') result += '\\';
        else result.append(text, i, step);
        i += step;
    }
    return result;
}

// The stored form of a source path: no drive, no leading separators, "."
// dropped and ".." taking back the component before it (or nothing).
std::string StoredName(const std::string& path) {
    std::string text = WithBackslashes(path);
    size_t i = 0;
    if (text.size() >= 2 && text[1] == ':' && ((text[0] | 0x20) >= 'a' && (text[0] | 0x20) <= 'z')) i = 2;
    std::vector<std::string> parts;
    std::string component;
    auto flush = [&]() {
        if (component == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!component.empty() && component != ".") {
            parts.push_back(component);
        }
        component.clear();
    };
    while (i < text.size()) {
        size_t step = ArcCharLength(text.c_str() + i);
        if (step == 1 && text[i] == '\\') flush();
        else component.append(text, i, step);
        i += step;
    }
    flush();
    std::string result;
    for (const std::string& part : parts) {
        if (!result.empty()) result += '\\';
        result += part;
    }
    return result;
}

// The same for a real (UTF-16) path, whose separators need no care for
// double-byte characters.
std::wstring StoredNameWide(const std::wstring& path) {
    size_t i = path.size() >= 2 && path[1] == L':' ? 2 : 0;
    std::vector<std::wstring> parts;
    std::wstring component;
    auto flush = [&]() {
        if (component == L"..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!component.empty() && component != L".") {
            parts.push_back(component);
        }
        component.clear();
    };
    for (; i < path.size(); ++i) {
        if (path[i] == L'\\' || path[i] == L'/') flush();
        else component += path[i];
    }
    flush();
    std::wstring result;
    for (const std::wstring& part : parts) {
        if (!result.empty()) result += L'\\';
        result += part;
    }
    return result;
}

bool IsExcluded(const Collector& collector, const std::string& fullPath) {
    for (const std::string& excluded : collector.options->excluded)
        if (ArcSameName(excluded.c_str(), fullPath.c_str())) return true;
    return false;
}

// Adds one found file or folder; answers whether it was new.
bool Add(Collector* collector, const SourcePath& path, const WIN32_FIND_DATAW& found) {
    char full[MAX_PATH * 2];
    DWORD length = GetFullPathNameA(path.ansi.c_str(), sizeof full, full, nullptr);
    wchar_t wideFull[MAX_PATH * 2];
    DWORD wideLength = GetFullPathNameW(path.wide.c_str(), MAX_PATH * 2, wideFull, nullptr);
    if (length == 0 || length >= MAX_PATH || wideLength == 0 || wideLength >= MAX_PATH) {
        ArcReportLine(collector->report, "%s: the path is too long, not added", path.ansi.c_str());
        return false;
    }
    if (IsExcluded(*collector, full)) return false;
    if (!collector->seen.insert(FoldAscii(Utf8(wideFull))).second) return false;
    ArcSourceFile file;
    file.path = path.ansi;
    file.widePath = path.wide;
    file.archiveName = StoredName(path.ansi);
    if (file.archiveName.empty()) return false;
    if (!path.exact) file.utf8Name = Utf8(StoredNameWide(path.wide));
    file.isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    file.size = file.isFolder ? 0 : (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    file.modified = found.ftLastWriteTime;
    file.attributes = found.dwFileAttributes;
    if (!file.isFolder || collector->options->includeFolders) collector->files->push_back(file);
    return true;
}

void AddFolderContents(Collector* collector, const SourcePath& folder, bool recurse, int depth);

void AddFound(Collector* collector, const SourcePath& path, const WIN32_FIND_DATAW& found, bool recurse, int depth) {
    if (!Add(collector, path, found)) return;
    bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    bool isLink = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (isFolder && recurse && !isLink) AddFolderContents(collector, path, recurse, depth + 1);
}

// Every entry of a search pattern, sorted by name so that archives come out
// the same each time. The search runs on the real (wide) names.
std::vector<Found> FindAll(const std::wstring& pattern) {
    std::vector<Found> entries;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return entries;
    do {
        if (wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0) continue;
        Found entry = MakeFound(found);
        if (!entry.name.empty()) entries.push_back(entry);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(entries.begin(), entries.end(), [](const Found& a, const Found& b) {
        int order = strcmp(a.name.c_str(), b.name.c_str());
        return order != 0 ? order < 0 : wcscmp(a.data.cFileName, b.data.cFileName) < 0;
    });
    return entries;
}

bool FindOne(const std::wstring& path, WIN32_FIND_DATAW* found) {
    HANDLE search = FindFirstFileW(path.c_str(), found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

void AddFolderContents(Collector* collector, const SourcePath& folder, bool recurse, int depth) {
    if (depth > MaxFolderDepth) {
        ArcReportLine(collector->report, "%s: folders nested too deeply, not entered", folder.ansi.c_str());
        return;
    }
    std::wstring pattern = folder.ansi.empty() ? std::wstring(L"*") : folder.wide + L"\\*";
    for (const Found& found : FindAll(pattern)) {
        bool isFolder = (found.data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        AddFound(collector, Child(folder, found), found.data, recurse && isFolder, depth);
    }
}

bool HasWildcard(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        size_t step = ArcCharLength(text.c_str() + i);
        if (step == 1 && (text[i] == '*' || text[i] == '?')) return true;
        i += step;
    }
    return false;
}

// Splits at the last single-byte separator: ("dir\sub", "*.txt").
void SplitLast(const std::string& path, std::string* folder, std::string* name) {
    size_t cut = std::string::npos;
    for (size_t i = 0; i < path.size();) {
        size_t step = ArcCharLength(path.c_str() + i);
        if (step == 1 && path[i] == '\\') cut = i;
        i += step;
    }
    if (cut == std::string::npos) {
        folder->clear();
        *name = path;
    } else {
        *folder = path.substr(0, cut);
        *name = path.substr(cut + 1);
    }
}

void AddPattern(Collector* collector, const std::string& given) {
    std::string pattern = WithBackslashes(given);
    size_t before = collector->files->size();
    std::string folder, name;
    SplitLast(pattern, &folder, &name);
    bool recurse = collector->options->recurseFolders;
    WIN32_FIND_DATAW found;
    if (!folder.empty() && (name == "*.*" || name == "*") && !HasWildcard(folder)) {
        // A whole folder: the folder entry, then what is in it.
        SourcePath path = Given(folder);
        if (FindOne(path.wide, &found) && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            Add(collector, path, found);
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) AddFolderContents(collector, path, recurse, 1);
        }
    } else if (HasWildcard(name) || name.empty()) {
        SourcePath base = Given(folder);
        std::wstring search = Widen(name.empty() ? std::string("*") : name);
        for (const Found& entry : FindAll(folder.empty() ? search : base.wide + L"\\" + search)) {
            bool isFolder = (entry.data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            AddFound(collector, Child(base, entry), entry.data, recurse && isFolder, 1);
        }
    } else {
        SourcePath path = Given(pattern);
        if (FindOne(path.wide, &found)) {
            bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            // The name as the file system spells it, not as the list typed it.
            if (wcscmp(found.cFileName, L".") != 0 && wcscmp(found.cFileName, L"..") != 0 && name != "." &&
                name != "..")
                path = Child(Given(folder), MakeFound(found));
            AddFound(collector, path, found, recurse && isFolder, 1);
        }
    }
    if (collector->files->size() == before)
        ArcReportLine(collector->report, "%s: no such file", given.c_str());
}

}  // namespace

bool ArcCollectSources(const ArcCommand& command, const ArcSourceOptions& options,
                       std::vector<ArcSourceFile>* files, ArcReport* report) {
    Collector collector{&options, files, report, {}};
    files->clear();
    if (command.allMembers) AddFolderContents(&collector, SourcePath(), options.recurseFolders, 1);
    for (const std::string& member : command.members) AddPattern(&collector, member);
    return !files->empty();
}

HANDLE ArcOpenSource(const std::string& path, const std::wstring& widePath) {
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    if (!widePath.empty())
        return CreateFileW(widePath.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                           nullptr);
    return CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

bool ArcSourceAttributes(const std::string& path, const std::wstring& widePath, WIN32_FILE_ATTRIBUTE_DATA* data) {
    if (!widePath.empty()) return GetFileAttributesExW(widePath.c_str(), GetFileExInfoStandard, data) != 0;
    return GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, data) != 0;
}

std::string ArcFullPath(const std::string& path) {
    char full[MAX_PATH * 2];
    DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    return length == 0 || length >= sizeof full ? path : std::string(full);
}

bool ArcPathExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

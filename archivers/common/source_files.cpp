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
    std::set<std::string> seen;  // Full paths, ASCII folded.
};

std::string Fold(const std::string& text) {
    std::string result;
    for (size_t i = 0; i < text.size();) {
        size_t step = ArcCharLength(text.c_str() + i);
        char c = text[i];
        if (step == 1 && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (step == 1 && c == '/') c = '\\';
        result += c;
        if (step == 2) result += text[i + 1];
        i += step;
    }
    return result;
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

bool IsExcluded(const Collector& collector, const std::string& fullPath) {
    for (const std::string& excluded : collector.options->excluded)
        if (ArcSameName(excluded.c_str(), fullPath.c_str())) return true;
    return false;
}

// Adds one found file or folder; answers whether it was new.
bool Add(Collector* collector, const std::string& path, const WIN32_FIND_DATAA& found) {
    char full[MAX_PATH * 2];
    DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    if (length == 0 || length >= MAX_PATH) {
        ArcReportLine(collector->report, "%s: the path is too long, not added", path.c_str());
        return false;
    }
    if (IsExcluded(*collector, full)) return false;
    if (!collector->seen.insert(Fold(full)).second) return false;
    ArcSourceFile file;
    file.path = path;
    file.archiveName = StoredName(path);
    if (file.archiveName.empty()) return false;
    file.isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    file.size = file.isFolder ? 0 : (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    file.modified = found.ftLastWriteTime;
    file.attributes = found.dwFileAttributes;
    if (!file.isFolder || collector->options->includeFolders) collector->files->push_back(file);
    return true;
}

void AddFolderContents(Collector* collector, const std::string& folder, bool recurse, int depth);

void AddFound(Collector* collector, const std::string& path, const WIN32_FIND_DATAA& found, bool recurse,
              int depth) {
    if (!Add(collector, path, found)) return;
    bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    bool isLink = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (isFolder && recurse && !isLink) AddFolderContents(collector, path, recurse, depth + 1);
}

// Every entry of a search pattern, sorted by name so that archives come out the same each time.
std::vector<WIN32_FIND_DATAA> FindAll(const std::string& pattern) {
    std::vector<WIN32_FIND_DATAA> entries;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return entries;
    do {
        if (strcmp(found.cFileName, ".") == 0 || strcmp(found.cFileName, "..") == 0) continue;
        entries.push_back(found);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(entries.begin(), entries.end(), [](const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b) {
        return strcmp(a.cFileName, b.cFileName) < 0;
    });
    return entries;
}

void AddFolderContents(Collector* collector, const std::string& folder, bool recurse, int depth) {
    if (depth > MaxFolderDepth) {
        ArcReportLine(collector->report, "%s: folders nested too deeply, not entered", folder.c_str());
        return;
    }
    std::string prefix = folder.empty() ? std::string() : folder + "\\";
    for (const WIN32_FIND_DATAA& found : FindAll(prefix + "*")) {
        std::string path = prefix + found.cFileName;
        bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        AddFound(collector, path, found, recurse && isFolder, depth);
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
    if (!folder.empty() && (name == "*.*" || name == "*") && !HasWildcard(folder)) {
        // A whole folder: the folder entry, then what is in it.
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA(folder.c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            FindClose(search);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                Add(collector, folder, found);
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                    AddFolderContents(collector, folder, recurse, 1);
            }
        }
    } else if (HasWildcard(name) || name.empty()) {
        std::string prefix = folder.empty() ? std::string() : folder + "\\";
        for (const WIN32_FIND_DATAA& found : FindAll(prefix + (name.empty() ? std::string("*") : name))) {
            bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            AddFound(collector, prefix + found.cFileName, found, recurse && isFolder, 1);
        }
    } else {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA(pattern.c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            FindClose(search);
            bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            // The name as the file system spells it, not as the list typed it.
            std::string actual = pattern;
            if (strcmp(found.cFileName, ".") != 0 && strcmp(found.cFileName, "..") != 0 && name != "." && name != "..")
                actual = (folder.empty() ? std::string() : folder + "\\") + found.cFileName;
            AddFound(collector, actual, found, recurse && isFolder, 1);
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
    if (command.allMembers) AddFolderContents(&collector, "", options.recurseFolders, 1);
    for (const std::string& member : command.members) AddPattern(&collector, member);
    return !files->empty();
}

std::string ArcFullPath(const std::string& path) {
    char full[MAX_PATH * 2];
    DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    return length == 0 || length >= sizeof full ? path : std::string(full);
}

bool ArcPathExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

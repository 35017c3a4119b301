#include "archivers/common/safe_path.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "archivers/common/kit_text.h"

namespace {

constexpr size_t MaxComponent = 255;
constexpr size_t MaxPath = MAX_PATH - 1;  // Bytes, without the terminating zero.

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool EqualsIgnoringCase(const std::string& a, const char* b) {
    if (a.size() != strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (x != b[i]) return false;
    }
    return true;
}

bool IsDeviceName(const std::string& component) {
    // The part before the first point, blanks at its end ignored ("NUL .txt").
    size_t end = 0;
    while (end < component.size() && component[end] != '.') end += ArcCharLength(component.c_str() + end);
    if (end > component.size()) end = component.size();
    std::string base = component.substr(0, end);
    while (!base.empty() && base.back() == ' ') base.pop_back();
    static const char* const fixed[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* name : fixed)
        if (EqualsIgnoringCase(base, name)) return true;
    if (base.size() == 4 && base[3] >= '1' && base[3] <= '9') {
        std::string stem = base.substr(0, 3);
        if (EqualsIgnoringCase(stem, "COM") || EqualsIgnoringCase(stem, "LPT")) return true;
    }
    return false;
}

bool IsRefusedChar(unsigned char c) {
    return c < 0x20 || c == ':' || c == '<' || c == '>' || c == '"' || c == '|' || c == '?' ||
           c == '*';
}

// Splits at single-byte separators into raw components; characters are kept
// whole, and a broken double-byte character is marked by replacing its lead.
std::vector<std::string> SplitComponents(const char* text, unsigned* fixes) {
    std::vector<std::string> components(1);
    for (size_t i = 0; text[i] != '\0';) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (ArcIsLeadByte(c)) {
            unsigned char next = static_cast<unsigned char>(text[i + 1]);
            if (ArcIsTrailByte(next)) {
                components.back().append(text + i, 2);
                i += 2;
            } else {
                // A lead byte without a valid second byte: Windows might join it to
                // the next byte differently, so it becomes a plain character.
                components.back() += '_';
                *fixes |= ArcFixCharsReplaced;
                i += 1;
            }
            continue;
        }
        if (ArcIsSeparator(text[i])) {
            components.emplace_back();
        } else if (IsRefusedChar(c)) {
            components.back() += '_';
            *fixes |= ArcFixCharsReplaced;
        } else {
            components.back() += text[i];
        }
        i += 1;
    }
    return components;
}

// Drops what makes a name absolute: "\\?\" and "\\.\" (with "UNC\"), a drive
// letter, the doubled separators of a UNC path, and leading separators.
const char* SkipRootPrefix(const char* name, unsigned* fixes) {
    const char* p = name;
    if (ArcIsSeparator(p[0]) && ArcIsSeparator(p[1]) && (p[2] == '?' || p[2] == '.') &&
        ArcIsSeparator(p[3])) {
        p += 4;
        *fixes |= ArcFixPrefixDropped;
        if ((p[0] == 'U' || p[0] == 'u') && (p[1] == 'N' || p[1] == 'n') && (p[2] == 'C' || p[2] == 'c') &&
            ArcIsSeparator(p[3]))
            p += 4;
    } else if (ArcIsSeparator(p[0]) && ArcIsSeparator(p[1])) {
        *fixes |= ArcFixPrefixDropped;  // \\server\share\x: the server and share become folders.
    }
    if (IsLetter(p[0]) && p[1] == ':') {
        p += 2;
        *fixes |= ArcFixPrefixDropped;
    }
    if (ArcIsSeparator(p[0])) {
        while (ArcIsSeparator(p[0])) ++p;
        if (!(*fixes & ArcFixPrefixDropped)) *fixes |= ArcFixRootDropped;
    }
    return p;
}

}  // namespace

std::string ArcSafeRelativeName(const char* memberName, bool keepFolders, unsigned* fixes,
                                bool* tooLong) {
    *fixes = 0;
    *tooLong = false;
    const char* rest = SkipRootPrefix(memberName, fixes);
    std::vector<std::string> raw = SplitComponents(rest, fixes);
    std::vector<std::string> kept;
    for (std::string& component : raw) {
        if (component.empty()) continue;
        if (component == "." || component == "..") {
            *fixes |= ArcFixDotsDropped;
            continue;
        }
        // Windows strips trailing dots and blanks, which would make "a.pdf " open
        // as "a.pdf": they become "_" so that the name stays what it looks like.
        size_t end = component.size();
        while (end > 0 && (component[end - 1] == '.' || component[end - 1] == ' ')) {
            // A blank or point can be a second byte only in invalid text, which
            // SplitComponents already replaced; these are single characters.
            component[end - 1] = '_';
            *fixes |= ArcFixTrailingRenamed;
            --end;
        }
        if (IsDeviceName(component)) {
            component.insert(0, "_");
            *fixes |= ArcFixDeviceRenamed;
        }
        if (component.size() > MaxComponent) *tooLong = true;
        kept.push_back(component);
    }
    if (!keepFolders && kept.size() > 1) kept.erase(kept.begin(), kept.end() - 1);
    std::string result;
    for (const std::string& component : kept) {
        if (!result.empty()) result += '\\';
        result += component;
    }
    if (result.size() > MaxPath) *tooLong = true;
    return result;
}

bool ArcFullFolderPath(const char* destination, char* output, size_t capacity) {
    const char* folder = destination && destination[0] ? destination : ".";
    char full[MAX_PATH * 2];
    DWORD length = GetFullPathNameA(folder, sizeof full, full, nullptr);
    if (length == 0 || length >= sizeof full) return false;
    if (!ArcEndsWithSeparator(full) && !ArcAppendText(full, sizeof full, "\\")) return false;
    if (strlen(full) > MaxPath) return false;
    return ArcCopyText(output, capacity, full);
}

ArcPathStatus ArcMakeOutputPath(const char* destination, const char* memberName, bool keepFolders,
                                char* output, size_t capacity, unsigned* fixes) {
    if (capacity > 0) output[0] = '\0';
    bool tooLong = false;
    std::string relative = ArcSafeRelativeName(memberName, keepFolders, fixes, &tooLong);
    if (tooLong) return ArcPathStatus::TooLong;
    if (relative.empty()) return ArcPathStatus::Empty;
    char folder[MAX_PATH];
    if (!ArcFullFolderPath(destination, folder, sizeof folder)) return ArcPathStatus::TooLong;
    std::string path = std::string(folder) + relative;
    if (path.size() > MaxPath) return ArcPathStatus::TooLong;

    // The final check: the normalised path must be exactly what was built, and so
    // lie inside the destination. Anything Windows would reinterpret is refused.
    char full[MAX_PATH * 2];
    DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    if (length == 0 || length >= sizeof full) return ArcPathStatus::TooLong;
    size_t folderLength = strlen(folder);
    if (strlen(full) <= folderLength || !ArcSameName(full, path.c_str())) return ArcPathStatus::Outside;
    std::string head(full, folderLength);
    if (!ArcSameName(head.c_str(), folder)) return ArcPathStatus::Outside;
    if (!ArcCopyText(output, capacity, path.c_str())) return ArcPathStatus::TooLong;
    return ArcPathStatus::Ok;
}

bool ArcCreateFoldersFor(const char* path) {
    std::string text = path;
    // Members mostly land in folders that exist by then: one look at the
    // innermost folder spares a look at every folder above it.
    size_t last = std::string::npos;
    for (size_t i = 0; i < text.size();) {
        size_t step = ArcCharLength(text.c_str() + i);
        if (step == 1 && ArcIsSeparator(text[i])) last = i;
        i += step;
    }
    if (last != std::string::npos && last > 0) {
        DWORD attributes = GetFileAttributesA(text.substr(0, last).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
    }
    // Positions of every single-byte separator after the root ("C:\" or "\\server\share\").
    size_t start = 0;
    if (text.size() >= 3 && text[1] == ':' && ArcIsSeparator(text[2])) start = 3;
    else if (text.size() >= 2 && ArcIsSeparator(text[0]) && ArcIsSeparator(text[1])) {
        // Skip the server and the share.
        int separators = 0;
        start = 2;
        while (start < text.size() && separators < 2) {
            size_t step = ArcCharLength(text.c_str() + start);
            if (step == 1 && ArcIsSeparator(text[start])) ++separators;
            start += step;
        }
    }
    for (size_t i = start; i < text.size();) {
        size_t step = ArcCharLength(text.c_str() + i);
        if (step == 1 && ArcIsSeparator(text[i])) {
            std::string folder = text.substr(0, i);
            DWORD attributes = GetFileAttributesA(folder.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES) {
                if (!CreateDirectoryA(folder.c_str(), nullptr) &&
                    GetLastError() != ERROR_ALREADY_EXISTS)
                    return false;
            } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                return false;
            }
        }
        i += step;
    }
    return true;
}

std::string ArcDescribeFixes(unsigned fixes) {
    std::string text;
    auto add = [&text](const char* part) {
        if (!text.empty()) text += ", ";
        text += part;
    };
    if (fixes & ArcFixRootDropped) add("leading separator removed");
    if (fixes & ArcFixPrefixDropped) add("drive or network prefix removed");
    if (fixes & ArcFixDotsDropped) add("\".\" or \"..\" removed");
    if (fixes & ArcFixCharsReplaced) add("forbidden characters replaced");
    if (fixes & ArcFixDeviceRenamed) add("device name renamed");
    if (fixes & ArcFixTrailingRenamed) add("trailing dot or blank replaced");
    return text;
}

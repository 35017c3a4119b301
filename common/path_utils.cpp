#include "common/path_utils.h"

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "common/outside_names.h"
#include "common/text.h"

int IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC) ? 1 : 0; }

int IsTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F ? 1 : 0; }

size_t CharLength(const char* p) {
    if (*p == '\0') return 0;
    // A lead byte takes only a valid second byte with it: a "/" or "\" after a
    // lead byte (bytes of UTF-8 text put 0x84 before "/") stays a character of
    // its own.
    return IsLeadByte((unsigned char)p[0]) && IsTrailByte((unsigned char)p[1]) ? 2 : 1;
}

size_t WholeCharacterPrefix(const char* text, size_t length) {
    size_t whole = 0;
    while (whole < length) {
        unsigned char c = (unsigned char)text[whole];
        if (IsLeadByte(c)) {
            // A lead byte in the last place lost its second byte to the cut.
            if (whole + 1 >= length) break;
            whole += IsTrailByte((unsigned char)text[whole + 1]) ? 2 : 1;
            continue;
        }
        whole += 1;
    }
    return whole;
}

const char* FindSingleByteChar(const char* text, char c, int last) {
    const char* found = nullptr;
    for (const char* p = text; *p != '\0'; ++p) {
        if (IsLeadByte((unsigned char)*p)) {
            // A lead byte directly before the terminator ends the string; the
            // second byte of a character belongs to it and is never compared.
            if (p[1] == '\0') break;
            if (IsTrailByte((unsigned char)p[1])) {
                ++p;
                continue;
            }
        }
        if (*p == c) {
            found = p;
            if (!last) break;
        }
    }
    return found;
}

char* FindSingleByteChar(char* text, char c, int last) {
    return const_cast<char*>(FindSingleByteChar(static_cast<const char*>(text), c, last));
}

const char* FindSeparator(const char* text, int last) {
    const char* backslash = FindSingleByteChar(text, '\\', last);
    const char* slash = FindSingleByteChar(text, '/', last);
    if (!backslash) return slash;
    if (!slash) return backslash;
    if (last) return backslash > slash ? backslash : slash;
    return backslash < slash ? backslash : slash;
}

char* FindSeparator(char* text, int last) {
    return const_cast<char*>(FindSeparator(static_cast<const char*>(text), last));
}

const char* FileNamePart(const char* path) {
    const char* separator = FindSeparator(path, 1);
    return separator ? separator + 1 : path;
}

char* FileNamePart(char* path) { return const_cast<char*>(FileNamePart(static_cast<const char*>(path))); }

int GetExtension(const char* name, char* destination, size_t capacity) {
    const char* dot = FindSingleByteChar(name, '.', 1);
    if (!dot || capacity == 0) return 0;
    CopyText(destination, capacity, dot);
    // Only single-byte capitals are made small: a second byte of a double-byte
    // character can lie in the range 'A' to 'Z' too.
    for (char* p = destination; *p != '\0'; ++p) {
        if (CharLength(p) == 2) {
            ++p;
        } else if (*p >= 'A' && *p <= 'Z') {
            *p = (char)(*p - 'A' + 'a');
        }
    }
    return 1;
}

// The last character of `text` (its first byte for a double-byte one), or
// nullptr for the empty string.
static const char* LastCharacter(const char* text) {
    const char* lastStart = nullptr;
    for (const char* p = text; *p != '\0'; p += CharLength(p)) lastStart = p;
    return lastStart;
}

bool EndsWithSingleByte(const char* text, char c) {
    const char* last = LastCharacter(text);
    return last && *last == c && CharLength(last) == 1;
}

bool AddTrailingBackslash(char* path, size_t capacity) {
    if (capacity == 0) return false;
    size_t length = strnlen(path, capacity);
    if (length >= capacity) return false;  // Not terminated within its buffer.
    const char* last = LastCharacter(path);
    if (last && *last == '\\') return true;
    if (length + 1 >= capacity) return false;
    path[length] = '\\';
    path[length + 1] = '\0';
    return true;
}

int32_t ParseDecimal(const char* text) {
    const char* p = text;
    while (*p == ' ') ++p;
    if (*p == '+' || *p == '-') ++p;
    // Unsigned arithmetic wraps instead of overflowing; the caller gets the low
    // 32 bits of a value that is too large.
    uint32_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10u + (uint32_t)(*p - '0');
        ++p;
    }
    return (int32_t)value;
}

// The name the file system reports for `path`, or false when it does not exist.
// The search is wide: the ANSI one reports a long name the code page cannot
// spell as its best-fit look-alike (résumé.zip as resume.zip), another file.
// Such a component keeps the form it was given in (its short name).
static bool LookUpName(const std::string& path, std::string* name) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(AnsiToWide(path.c_str()).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    if (!WideToAnsiExact(found.cFileName, wcslen(found.cFileName), name)) *name = FileNamePart(path.c_str());
    return true;
}

int ToLongPath(const char* path, char* destination, size_t capacity) {
    if (capacity == 0) return 0;
    std::string result;
    if (path[0] == '\\' && path[1] == '\\') {
        result = path;  // Network paths are taken as they are.
    } else {
        // A wildcard would make the directory search report some other file.
        if (FindSingleByteChar(path, '*', 0) || FindSingleByteChar(path, '?', 0)) return 0;
        std::string work = path;
        // A folder given with its trailing backslash keeps it; the search itself
        // needs the name without it.
        bool trailing = false;
        const char* last = LastCharacter(work.c_str());
        if (last && (*last == '\\' || *last == '/') && work.size() > 1) {
            work.pop_back();
            trailing = true;
        }
        std::string name;
        if (FindSeparator(work.c_str(), 1) == nullptr) {
            if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return 0;
            result = path;
        } else {
            if (!LookUpName(work, &name)) return 0;
            for (;;) {
                const char* separator = FindSeparator(work.c_str(), 1);
                if (!separator) {
                    result = result.empty() ? work : work + "\\" + result;
                    break;
                }
                result = result.empty() ? name : name + "\\" + result;
                work.resize((size_t)(separator - work.c_str()));
                // The drive (or an empty root) before the first separator is kept
                // as written and not looked up.
                if (FindSeparator(work.c_str(), 1) == nullptr) continue;
                if (!LookUpName(work, &name)) return 0;
            }
            if (trailing) result += "\\";
        }
    }
    if (result.size() >= capacity) return 0;
    memcpy(destination, result.c_str(), result.size() + 1);
    return 1;
}

static bool IsDeviceStem(const char* name) {
    // The part before the first point, blanks at its end ignored ("NUL .txt").
    size_t end = 0;
    while (name[end] != '\0' && name[end] != '.') ++end;
    while (end > 0 && name[end - 1] == ' ') --end;
    static const char* const fixed[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* device : fixed)
        if (strlen(device) == end && _strnicmp(name, device, end) == 0) return true;
    return end == 4 && (_strnicmp(name, "COM", 3) == 0 || _strnicmp(name, "LPT", 3) == 0) && name[3] >= '1' &&
           name[3] <= '9';
}

bool MakeSafeName(const char* name, char* destination, size_t capacity) {
    if (capacity == 0) return false;
    destination[0] = '\0';
    size_t length = strlen(name);
    size_t prefix = IsDeviceStem(name) ? 1 : 0;
    if (prefix + length + 1 > capacity) return false;
    char* out = destination;
    if (prefix) *out++ = '_';
    for (const char* p = name; *p != '\0'; ++p) {
        unsigned char c = (unsigned char)*p;
        if (IsLeadByte(c) && p[1] != '\0') {
            // A whole double-byte character; its second byte is no separator.
            *out++ = *p++;
            *out++ = *p;
            continue;
        }
        bool refused = c < 0x20 || strchr("<>:\"/\\|?*", c) != nullptr || IsLeadByte(c);
        *out++ = refused ? '_' : (char)c;
    }
    *out = '\0';
    // Points and blanks at the end; none of them can be a second byte.
    for (char* end = out; end > destination + prefix && (end[-1] == '.' || end[-1] == ' '); --end) end[-1] = '_';
    return true;
}

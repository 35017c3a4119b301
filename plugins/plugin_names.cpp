#include "plugins/plugin_names.h"

#include <windows.h>

#include <cstring>

#include "common/path_utils.h"

static bool IsSeparator(char c) { return c == '\\' || c == '/'; }


static char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

// CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$ and CONOUT$, with or without an
// extension: Windows opens the device whatever folder the name is in.
static bool IsDeviceName(const char* component, size_t length) {
    size_t base = 0;
    while (base < length && component[base] != '.') ++base;
    while (base > 0 && component[base - 1] == ' ') --base;
    char lower[8];
    if (base == 0 || base >= sizeof lower) return false;
    for (size_t i = 0; i < base; ++i) lower[i] = AsciiLower(component[i]);
    lower[base] = '\0';
    static const char* const devices[] = {"con", "prn", "aux", "nul", "conin$", "conout$"};
    for (const char* device : devices)
        if (strcmp(lower, device) == 0) return true;
    return base == 4 && (strncmp(lower, "com", 3) == 0 || strncmp(lower, "lpt", 3) == 0) && lower[3] >= '1' &&
           lower[3] <= '9';
}

static bool ComponentIsSafe(const char* component, size_t length) {
    if (length == 0) return true;  // "a//b" and a trailing separator name nothing extra.
    if ((length == 1 && component[0] == '.') || (length == 2 && component[0] == '.' && component[1] == '.'))
        return false;
    // Windows drops trailing dots and blanks, so "a.exe " would become "a.exe".
    // Neither is ever the second byte of a double-byte character.
    char last = component[length - 1];
    if (last == '.' || last == ' ') return false;
    return !IsDeviceName(component, length);
}

bool PluginNameStaysInside(const char* name, size_t destinationLength) {
    size_t length = strlen(name);
    if (length == 0 || destinationLength + length >= MAX_PATH) return false;
    const char* p = name;
    if (IsSeparator(p[0])) {
        if (IsSeparator(p[1])) return false;  // UNC, "\\?\" or "\\.\".
        ++p;
    }
    const char* component = p;
    for (;;) {
        unsigned char c = (unsigned char)*p;
        if (c == '\0' || IsSeparator((char)c)) {
            if (!ComponentIsSafe(component, (size_t)(p - component))) return false;
            if (c == '\0') return true;
            component = ++p;
            continue;
        }
        if (IsLeadByte(c)) {
            if (!IsTrailByte((unsigned char)p[1])) return false;
            p += 2;
            continue;
        }
        // ':' is a drive ("C:x") or a stream ("a.txt:x"); the rest Windows refuses.
        if (c < 0x20 || strchr("<>:\"|?*", c)) return false;
        ++p;
    }
}

// Steps over one leading separator.
static const char* WithoutRoot(const char* name) { return IsSeparator(*name) ? name + 1 : name; }

// Compares `length` bytes of the pattern with the start of the name; true when
// they match, *matched getting the bytes of the name used.
static bool StartMatches(const char* pattern, size_t length, const char* name, size_t* matched) {
    size_t i = 0;
    while (i < length) {
        char a = pattern[i], b = name[i];
        if (b == '\0') return false;
        if (i + 1 < length && CharLength(pattern + i) == 2) {
            if (a != b || pattern[i + 1] != name[i + 1]) return false;
            i += 2;
            continue;
        }
        if (IsSeparator(a) ? !IsSeparator(b) : AsciiLower(a) != AsciiLower(b)) return false;
        ++i;
    }
    *matched = i;
    return true;
}

static bool ItemNames(const char* item, size_t length, const char* memberName) {
    const char* member = WithoutRoot(memberName);
    if (length > 0 && IsSeparator(*item)) {
        ++item;
        --length;
    }
    size_t matched = 0;
    if (length >= 4 && strncmp(item + length - 3, "*.*", 3) == 0 && IsSeparator(item[length - 4])) {
        // "folder/*.*": everything below the folder, the folder entry included.
        return StartMatches(item, length - 3, member, &matched) ||
               (StartMatches(item, length - 4, member, &matched) && member[matched] == '\0');
    }
    return StartMatches(item, length, member, &matched) && member[matched] == '\0';
}

bool MemberListNames(const char* memberList, const char* memberName) {
    if (strcmp(memberList, "*.*") == 0) return true;
    const char* p = memberList;
    for (;;) {
        const char* open = strchr(p, '"');
        if (!open) return false;
        // Member names never hold a quote, so the next one closes the item.
        const char* close = strchr(open + 1, '"');
        if (!close) return false;
        if (ItemNames(open + 1, (size_t)(close - open - 1), memberName)) return true;
        p = close + 1;
    }
}

void PlanPluginExtraction(const ArchiveEntry* entries, int count, const char* destination,
                          const char* memberList, size_t listCapacity, PluginExtractPlan* plan) {
    plan->leftOut.clear();
    plan->lists.clear();
    const size_t destinationLength = strlen(destination);
    std::vector<const char*> safe;
    for (int i = 0; i < count; ++i) {
        const char* name = entries[i].fileName;
        if (!MemberListNames(memberList, name)) continue;
        if (PluginNameStaysInside(name, destinationLength))
            safe.push_back(name);
        else
            plan->leftOut.push_back(name);
    }
    if (plan->leftOut.empty()) return;
    std::string list;
    for (const char* name : safe) {
        std::string quoted = std::string("\"") + name + "\" ";
        if (!list.empty() && list.size() + quoted.size() >= listCapacity) {
            plan->lists.push_back(list);
            list.clear();
        }
        list += quoted;
    }
    if (!list.empty()) plan->lists.push_back(list);
}

#include "drivers/member_lists.h"

#include <cstring>

#include "common/path_utils.h"

static char FoldAscii(char c) {
    if (c >= 'A' && c <= 'Z') return (char)(c - 'A' + 'a');
    return c == '/' ? '\\' : c;
}

// Compares `length` bytes of a name from the list with a member name:
// single-byte letters without case, '/' as '\', double-byte characters exactly.
static bool SameNamePrefix(const char* listed, const char* member, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (!member[i]) return false;
        if (IsLeadByte((unsigned char)listed[i]) && i + 1 < length) {
            if (listed[i] != member[i] || listed[i + 1] != member[i + 1]) return false;
            ++i;
        } else if (FoldAscii(listed[i]) != FoldAscii(member[i])) {
            return false;
        }
    }
    return true;
}

bool AceListSelects(const char* memberList, const char* memberName) {
    static const char folderSuffix[] = "\\*.*";
    const size_t suffixLength = sizeof folderSuffix - 1;
    const char* p = memberList;
    while (*p) {
        while (*p == ' ') ++p;
        if (!*p) break;
        const char* name = p;
        size_t length;
        if (*p == '"') {
            name = ++p;
            while (*p && *p != '"') ++p;
            length = (size_t)(p - name);
            if (*p) ++p;
        } else {
            while (*p && *p != ' ') ++p;
            length = (size_t)(p - name);
            if (length == 3 && strncmp(name, "*.*", 3) == 0) return true;
        }
        if (length == 0) continue;
        if (length > suffixLength && strncmp(name + length - suffixLength, folderSuffix, suffixLength) == 0) {
            // A folder entry: the folder's name and its separator begin the member's name.
            if (SameNamePrefix(name, memberName, length - suffixLength + 1)) return true;
        } else if (strlen(memberName) == length && SameNamePrefix(name, memberName, length)) {
            return true;
        }
    }
    return false;
}

// The member list with every folder wildcard ("\\*.*" after a folder's name)
// taken out, so that yz1.dll gets the bare folder names. false when the list
// does not fit.
bool RemoveFolderWildcards(const char* memberList, char* destination, size_t capacity) {
    static const char wildcard[] = "\\*.*";
    const size_t wildcardLength = sizeof wildcard - 1;
    size_t used = 0;
    for (const char* p = memberList; *p;) {
        if (strncmp(p, wildcard, wildcardLength) == 0) {
            p += wildcardLength;
            continue;
        }
        // A double-byte character is copied whole: its second byte may be 0x5C.
        size_t length = (IsLeadByte((unsigned char)*p) && p[1]) ? 2 : 1;
        if (used + length >= capacity) {
            if (capacity) destination[0] = '\0';
            return false;
        }
        memcpy(destination + used, p, length);
        used += length;
        p += length;
    }
    if (capacity == 0) return false;
    destination[used] = '\0';
    return true;
}

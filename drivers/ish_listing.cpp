#include "drivers/ish_listing.h"

#include <cstring>

#include "common/path_utils.h"

namespace {

struct Cursor {
    const char* text;
    size_t length;
    size_t position;
    bool AtEnd() const { return position >= length; }
    char Peek() const { return text[position]; }
};

// Moves past the next LF; false when the text ends first.
bool SkipLine(Cursor* cursor) {
    while (!cursor->AtEnd()) {
        if (cursor->text[cursor->position++] == '\n') return true;
    }
    return false;
}

// Copies the rest of the line (without its LF and a CR before it) into a
// field of `capacity` bytes, cut after whole characters; false when the text
// ends before the LF.
bool ReadLine(Cursor* cursor, char* field, size_t capacity) {
    size_t used = 0;
    bool full = false;
    while (!cursor->AtEnd() && cursor->Peek() != '\n') {
        unsigned char c = (unsigned char)cursor->Peek();
        // A lead byte takes only a valid second byte with it, so a broken
        // pair never swallows the line end or the next character.
        size_t size = IsLeadByte(c) && cursor->position + 1 < cursor->length &&
                              IsTrailByte((unsigned char)cursor->text[cursor->position + 1])
                          ? 2
                          : 1;
        if (!full && used + size < capacity) {
            memcpy(field + used, cursor->text + cursor->position, size);
            used += size;
        } else {
            full = true;
        }
        cursor->position += size;
    }
    if (used > 0 && field[used - 1] == '\r') --used;
    field[used] = '\0';
    if (cursor->AtEnd()) return false;
    ++cursor->position;  // The LF.
    return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Skips blanks, then reads one token of the line (up to a blank or the line's
// end) into `token`, cut to its capacity.
void ReadToken(Cursor* cursor, char* token, size_t capacity) {
    while (!cursor->AtEnd() && IsBlank(cursor->Peek())) ++cursor->position;
    size_t used = 0;
    while (!cursor->AtEnd()) {
        char c = cursor->Peek();
        if (IsBlank(c) || c == '\n' || c == '\r') break;
        if (used + 1 < capacity) token[used++] = c;
        ++cursor->position;
    }
    token[used] = '\0';
}

// The leading decimal number: blanks and one sign skipped, digits up to the
// first non-digit, the low 32 bits of a larger value.
uint32_t DecimalValue(const char* token) {
    const char* p = token;
    while (*p == ' ') ++p;
    if (*p == '+' || *p == '-') ++p;
    uint32_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) value = value * 10u + (uint32_t)(*p - '0');
    return value;
}

}  // namespace

int32_t ParseIshListing(const char* text, size_t length, ArchiveEntry* entries, int32_t capacity) {
    Cursor cursor = {text, length, 0};
    for (int line = 0; line < 7; ++line)
        if (!SkipLine(&cursor)) return 0;
    if (cursor.AtEnd()) return 0;
    ++cursor.position;  // The first character of the eighth line.

    int32_t count = 0;
    while (count < capacity && !cursor.AtEnd() && cursor.Peek() != '-') {
        ArchiveEntry* entry = &entries[count];
        memset(entry, 0, sizeof *entry);
        if (!ReadLine(&cursor, entry->fileName, sizeof entry->fileName)) break;  // No data line follows.
        char token[64];
        ReadToken(&cursor, token, sizeof token);
        entry->uncompressedSize = DecimalValue(token);
        ReadToken(&cursor, token, sizeof token);
        ReadToken(&cursor, token, sizeof token);
        ReadToken(&cursor, token, sizeof token);
        memcpy(entry->method, token, strnlen(token, sizeof entry->method - 1));
        ++count;
        if (!SkipLine(&cursor)) break;  // A data line without its LF ends the text.
    }
    return count;
}

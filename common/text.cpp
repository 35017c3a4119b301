#include "common/text.h"

#include <cstdio>
#include <cstring>

static bool IsShiftJisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
static bool IsShiftJisTrail(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// Cuts `text` (of `length` bytes) so that it does not end in half a double-byte
// character, and returns the new length.
static size_t WholeCharacterLength(const char* text, size_t length) {
    size_t position = 0;
    while (position < length) {
        // A lead byte in the last place may have lost its second byte to the cut
        // and is dropped; elsewhere it pairs only with a valid second byte.
        unsigned char c = (unsigned char)text[position];
        size_t width = 1;
        if (IsShiftJisLead(c) && (position + 1 == length || IsShiftJisTrail((unsigned char)text[position + 1])))
            width = 2;
        if (position + width > length) break;
        position += width;
    }
    return position;
}

bool CopyText(char* destination, size_t capacity, const char* source) {
    if (capacity == 0) return false;
    destination[0] = '\0';
    return AppendText(destination, capacity, source);
}

bool AppendText(char* destination, size_t capacity, const char* source) {
    if (capacity == 0) return false;
    size_t used = strnlen(destination, capacity);
    if (used >= capacity) {  // Not terminated: terminate it and report the overflow.
        destination[capacity - 1] = '\0';
        return false;
    }
    size_t length = strlen(source);
    size_t room = capacity - 1 - used;
    bool fits = length <= room;
    size_t take = fits ? length : WholeCharacterLength(source, room);
    memcpy(destination + used, source, take);
    destination[used + take] = '\0';
    return fits;
}

bool FormatTextV(char* destination, size_t capacity, const char* format, va_list arguments) {
    if (capacity == 0) return false;
    int written = vsnprintf(destination, capacity, format, arguments);
    if (written < 0) {
        destination[0] = '\0';
        return false;
    }
    if ((size_t)written >= capacity) {
        size_t keep = WholeCharacterLength(destination, capacity - 1);
        destination[keep] = '\0';
        return false;
    }
    return true;
}

bool FormatText(char* destination, size_t capacity, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    bool fits = FormatTextV(destination, capacity, format, arguments);
    va_end(arguments);
    return fits;
}

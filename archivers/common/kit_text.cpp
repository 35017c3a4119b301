#include "archivers/common/kit_text.h"

#include <cstdio>
#include <cstring>

size_t ArcCharLength(const char* text) {
    if (text[0] == '\0') return 0;
    // A lead byte takes only a valid second byte with it: a "/" or a backslash after a
    // lead byte (as the bytes of UTF-8 text may put there) stays a separator.
    if (ArcIsLeadByte(static_cast<unsigned char>(text[0])) && ArcIsTrailByte(static_cast<unsigned char>(text[1])))
        return 2;
    return 1;
}

// Cuts `text` of `length` bytes back so that it ends on a character boundary
// and fits in `room` bytes; returns the kept length.
static size_t FittingLength(const char* text, size_t length, size_t room) {
    size_t kept = 0;
    while (kept < length) {
        size_t step = ArcCharLength(text + kept);
        if (step == 0 || kept + step > room) break;
        kept += step;
    }
    return kept;
}

bool ArcCopyText(char* destination, size_t capacity, const char* source) {
    if (capacity == 0) return false;
    destination[0] = '\0';
    return ArcAppendText(destination, capacity, source);
}

bool ArcAppendText(char* destination, size_t capacity, const char* source) {
    if (capacity == 0) return false;
    size_t used = strnlen(destination, capacity);
    if (used >= capacity) {  // Not terminated: terminate and report the overflow.
        destination[capacity - 1] = '\0';
        return false;
    }
    size_t length = strlen(source);
    size_t room = capacity - 1 - used;
    size_t kept = length <= room ? length : FittingLength(source, length, room);
    memcpy(destination + used, source, kept);
    destination[used + kept] = '\0';
    return kept == length;
}

std::string ArcFormatStringV(const char* format, va_list arguments) {
    va_list copy;
    va_copy(copy, arguments);
    int needed = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (needed <= 0) return text;
    text.resize(static_cast<size_t>(needed) + 1);
    vsnprintf(&text[0], text.size(), format, arguments);
    text.resize(static_cast<size_t>(needed));
    return text;
}

bool ArcFormatTextV(char* destination, size_t capacity, const char* format, va_list arguments) {
    if (capacity == 0) return false;
    va_list copy;
    va_copy(copy, arguments);
    int needed = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed < 0) {
        destination[0] = '\0';
        return false;
    }
    if (static_cast<size_t>(needed) < capacity) {
        vsnprintf(destination, capacity, format, arguments);
        return true;
    }
    // Too long: format completely, then keep what fits without splitting a character.
    return ArcCopyText(destination, capacity, ArcFormatStringV(format, arguments).c_str());
}

bool ArcFormatText(char* destination, size_t capacity, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    bool fitted = ArcFormatTextV(destination, capacity, format, arguments);
    va_end(arguments);
    return fitted;
}

bool ArcEndsWithSeparator(const char* text) {
    bool last = false;
    for (size_t i = 0; text[i] != '\0';) {
        size_t step = ArcCharLength(text + i);
        last = step == 1 && ArcIsSeparator(text[i]);
        i += step;
    }
    return last;
}

static unsigned char FoldAscii(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c - 'A' + 'a');
    if (c == '/') return '\\';
    return c;
}

bool ArcSameName(const char* a, const char* b) {
    size_t i = 0;
    for (;;) {
        size_t step = ArcCharLength(a + i);
        if (step == 2) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            i += 2;
            continue;
        }
        if (FoldAscii(static_cast<unsigned char>(a[i])) != FoldAscii(static_cast<unsigned char>(b[i])))
            return false;
        if (a[i] == '\0') return true;
        // b may hold a lead byte where a holds a single byte: the fold compare above
        // already failed in that case unless the bytes are equal, which keeps both in step.
        i += 1;
    }
}

std::string ArcNameKey(const std::string& name) {
    std::string key;
    for (size_t i = 0; i < name.size();) {
        size_t step = ArcCharLength(name.c_str() + i);
        char c = name[i];
        if (step == 1 && c == '/') c = '\\';
        if (step == 1 && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        key += c;
        if (step == 2) key += name[i + 1];
        i += step;
    }
    return key;
}

std::string ArcLastComponent(const std::string& path) {
    size_t cut = 0;
    for (size_t i = 0; i < path.size();) {
        size_t step = ArcCharLength(path.c_str() + i);
        if (step == 1 && ArcIsSeparator(path[i])) cut = i + 1;
        i += step;
    }
    return path.substr(cut);
}

void ArcSplitPath(const std::string& path, std::string* folder, std::string* stem) {
    size_t cut = 0, point = std::string::npos;
    for (size_t i = 0; i < path.size();) {
        size_t step = ArcCharLength(path.c_str() + i);
        if (step == 1 && ArcIsSeparator(path[i])) {
            cut = i + 1;
            point = std::string::npos;
        } else if (step == 1 && path[i] == '.') {
            point = i;
        }
        i += step;
    }
    *folder = path.substr(0, cut);
    *stem = path.substr(cut, point == std::string::npos || point == cut ? std::string::npos : point - cut);
}

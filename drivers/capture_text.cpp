#include "drivers/capture_text.h"

#include <windows.h>

#include <cstring>

#include "common/path_utils.h"

bool ReadCaptureFile(const char* path, char* text, size_t capacity, bool* cut) {
    *cut = false;
    if (capacity == 0) return false;
    text[0] = '\0';
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    size_t used = 0;
    for (;;) {
        char block[256];
        DWORD got = 0;
        if (!ReadFile(file, block, sizeof block, &got, nullptr) || got == 0) break;
        size_t take = got;
        if (take > capacity - 1 - used) {
            take = capacity - 1 - used;
            *cut = true;
        }
        memcpy(text + used, block, take);
        used += take;
        if (*cut) break;
    }
    CloseHandle(file);
    if (*cut) {
        // Do not end on the first half of a double-byte character.
        used = WholeCharacterPrefix(text, used);
    }
    text[used] = '\0';
    return true;
}

static bool IsLoneLineFeed(const char* text, size_t position) {
    return text[position] == '\n' && (position == 0 || text[position - 1] != '\r');
}

bool ExpandLineBreaks(char* text, size_t capacity) {
    if (capacity == 0) return false;
    size_t length = strnlen(text, capacity - 1);
    text[length] = '\0';
    // First pass: where the expanded text would outgrow the buffer. It is then
    // cut at the last line break before that point (or at the LF that has no
    // room for its CR), so it ends with a whole line.
    bool fits = true;
    size_t expanded = 0;
    size_t lastBreak = length;
    size_t cutAt = length;
    for (size_t position = 0; position < length; ++position) {
        bool lone = IsLoneLineFeed(text, position);
        size_t need = lone ? 2 : 1;
        if (expanded + need > capacity - 1) {
            fits = false;
            cutAt = (lone || lastBreak == length) ? position : lastBreak;
            break;
        }
        if (text[position] == '\n') lastBreak = lone ? position : position - 1;
        expanded += need;
    }
    size_t inserted = 0;
    for (size_t position = 0; position < cutAt; ++position)
        if (IsLoneLineFeed(text, position)) ++inserted;
    // Second pass, from the end, so that every byte moves once.
    size_t write = cutAt + inserted;
    text[write] = '\0';
    for (size_t read = cutAt; read-- > 0;) {
        bool lone = IsLoneLineFeed(text, read);
        text[--write] = text[read];
        if (lone) text[--write] = '\r';
    }
    return fits;
}

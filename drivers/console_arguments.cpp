#include "drivers/console_arguments.h"

#include <cstring>

#include "common/path_utils.h"

// Appends one byte; false when there is no room left for it and the zero.
static bool Put(char* destination, size_t capacity, size_t* used, char c) {
    if (*used + 1 >= capacity) return false;
    destination[(*used)++] = c;
    return true;
}

static bool PutBackslashes(char* destination, size_t capacity, size_t* used, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (!Put(destination, capacity, used, '\\')) return false;
    return true;
}

bool QuoteConsoleArgument(const char* argument, char* destination, size_t capacity) {
    if (capacity == 0) return false;
    size_t used = 0;
    bool ok = Put(destination, capacity, &used, '"');
    size_t backslashes = 0;
    for (const unsigned char* p = (const unsigned char*)argument; ok && *p; ++p) {
        if (CharLength((const char*)p) == 2) {
            // A whole double-byte character: its second byte may be 0x5C.
            ok = PutBackslashes(destination, capacity, &used, backslashes) &&
                 Put(destination, capacity, &used, (char)p[0]) &&
                 Put(destination, capacity, &used, (char)p[1]);
            backslashes = 0;
            ++p;
        } else if (IsLeadByte(*p) && (p[1] == '"' || p[1] == '\0')) {
            // A lead byte without its second byte: a tool splitting its command
            // line by the code page takes the next byte (an escaped quote's
            // backslash, or the closing quote) into the character, and the
            // argument would end somewhere else. Such a text is refused.
            ok = false;
        } else if (*p == '\\') {
            ++backslashes;
        } else if (*p == '"') {
            // 2n backslashes give n, and one more escapes the quote.
            ok = PutBackslashes(destination, capacity, &used, backslashes * 2 + 1) &&
                 Put(destination, capacity, &used, '"');
            backslashes = 0;
        } else {
            ok = PutBackslashes(destination, capacity, &used, backslashes) &&
                 Put(destination, capacity, &used, (char)*p);
            backslashes = 0;
        }
    }
    // Backslashes before the closing quote are doubled so that it stays a quote.
    ok = ok && PutBackslashes(destination, capacity, &used, backslashes * 2) &&
         Put(destination, capacity, &used, '"');
    if (!ok) {
        destination[0] = '\0';
        return false;
    }
    destination[used] = '\0';
    return true;
}

void StartConsoleArguments(ConsoleArguments* arguments) {
    arguments->text[0] = '\0';
    arguments->tooLong = false;
}

void AddConsoleArgument(ConsoleArguments* arguments, const char* argument) {
    if (arguments->tooLong) return;
    size_t used = strlen(arguments->text);
    char* end = arguments->text + used;
    size_t room = sizeof arguments->text - used;
    if (used > 0) {
        if (room < 2) {
            arguments->tooLong = true;
            return;
        }
        *end++ = ' ';
        --room;
    }
    if (!QuoteConsoleArgument(argument, end, room)) {
        arguments->text[used] = '\0';
        arguments->tooLong = true;
    }
}

void AddConsoleMemberList(ConsoleArguments* arguments, const char* memberList) {
    char name[1024];
    const char* p = memberList;
    for (;;) {
        while (*p == ' ') ++p;
        if (!*p) break;
        size_t length = 0;
        bool tooLong = false;
        if (*p == '"') {
            ++p;
            while (*p && *p != '"') {
                if (length + 1 < sizeof name) name[length++] = *p; else tooLong = true;
                ++p;
            }
            if (*p == '"') ++p;
        } else {
            while (*p && *p != ' ') {
                if (length + 1 < sizeof name) name[length++] = *p; else tooLong = true;
                ++p;
            }
        }
        name[length] = '\0';
        if (tooLong) {
            arguments->tooLong = true;
            return;
        }
        if (length > 0) AddConsoleArgument(arguments, name);
    }
}

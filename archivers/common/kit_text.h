#pragma once
// Bounded text helpers of the bundled libraries (they link nothing of Pakelo).
// Text is Shift-JIS: lead bytes 0x81-0x9F and 0xE0-0xFC take the next byte with
// them, so a separator test never looks at the second byte of a character.
#include <cstdarg>
#include <cstddef>
#include <string>

inline bool ArcIsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
inline bool ArcIsTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }
inline bool ArcIsSeparator(char c) { return c == '\\' || c == '/'; }

// Length of the character starting at text[0]: 2 for a lead byte followed by a
// valid second byte (0x40-0x7E, 0x80-0xFC), else 1 (0 at the terminating zero).
size_t ArcCharLength(const char* text);

// Each writes at most `capacity` bytes including the terminating zero, always
// terminates when capacity > 0, never splits a double-byte character, and
// returns false when the whole text did not fit.
bool ArcCopyText(char* destination, size_t capacity, const char* source);
bool ArcAppendText(char* destination, size_t capacity, const char* source);
bool ArcFormatText(char* destination, size_t capacity, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
bool ArcFormatTextV(char* destination, size_t capacity, const char* format, va_list arguments);

// The whole formatted text, however long; empty when the format fails.
std::string ArcFormatStringV(const char* format, va_list arguments);

// True when the last character of `text` is a single-byte "\" or "/".
bool ArcEndsWithSeparator(const char* text);

// Compares two names byte by byte, folding ASCII letters only and treating "\"
// and "/" as equal. Returns true when they are equal.
bool ArcSameName(const char* a, const char* b);

// The name folded for comparing stored names: "\" for "/", ASCII letters in
// lower case, double-byte characters as they are.
std::string ArcNameKey(const std::string& name);
// What follows the last separator ("\" or "/") of a name or path.
std::string ArcLastComponent(const std::string& path);
// The folder part of a path (up to and with its last separator) and its last
// component without the extension (from its last "."; a name whose only "."
// is its first character keeps it).
void ArcSplitPath(const std::string& path, std::string* folder, std::string* stem);

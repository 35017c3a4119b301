#pragma once
#include <cstddef>
#include <cstdint>

// Path strings in the ANSI code page (Shift-JIS on the target systems). Every
// search for a single-byte character steps over double-byte characters, so a
// second byte of 0x5C is never taken for a backslash.

int IsLeadByte(unsigned char c);
// 0x40-0x7E and 0x80-0xFC: the bytes that can follow a lead byte.
int IsTrailByte(unsigned char c);
// Bytes of the character at p: 2 for a lead byte followed by a valid second
// byte, 1 for anything else, 0 at the terminator. Every walk over ANSI text
// steps with this, so an invalid pair never swallows a separator or the end.
size_t CharLength(const char* p);
// How much of the first `length` bytes of a text that was cut there is whole
// characters: a lead byte in the last place is left out.
size_t WholeCharacterPrefix(const char* text, size_t length);
// First (last = 0) or last (last = 1) position of `c`, or nullptr.
const char* FindSingleByteChar(const char* text, char c, int last);
char* FindSingleByteChar(char* text, char c, int last);
// '\' or '/': the earlier of the first ones (last = 0) or the later of the last ones.
const char* FindSeparator(const char* text, int last);
char* FindSeparator(char* text, int last);
// Just after the last separator, or the whole string.
const char* FileNamePart(const char* path);
char* FileNamePart(char* path);
// From the last '.' to the end, ASCII capitals made small; 0 and destination
// untouched when there is no dot.
int GetExtension(const char* name, char* destination, size_t capacity);
// True when the last character of `text` is the single byte `c` (the second
// byte of a double-byte character never counts).
bool EndsWithSingleByte(const char* text, char c);
// Appends '\' unless the path already ends in one; false when there is no room.
bool AddTrailingBackslash(char* path, size_t capacity);
int32_t ParseDecimal(const char* text);
// One file or folder name that Windows keeps as written and that names no
// device: characters Windows refuses and separators become '_', so do points
// and blanks at the end (Windows would strip them, and "." and ".." would name
// the folder itself or its parent), and a device name (CON, NUL, COM1 ... with
// any extension) gets a '_' in front. An empty name stays empty. false when
// the result does not fit (destination is then empty).
bool MakeSafeName(const char* name, char* destination, size_t capacity);
// Short 8.3 components replaced by their long names; 0 when the path does not
// exist or the result does not fit.
int ToLongPath(const char* path, char* destination, size_t capacity);

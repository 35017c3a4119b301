#pragma once
#include <cstddef>
#include <cstdint>

// Path strings in the ANSI code page (Shift-JIS on the target systems). Every
// search for a single-byte character steps over double-byte characters, so a
// second byte of 0x5C is never taken for a backslash.

int IsLeadByte(unsigned char c);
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

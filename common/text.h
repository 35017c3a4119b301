#pragma once
#include <cstdarg>
#include <cstddef>

// Bounded copies and formatting into fixed buffers. Each writes at most
// `capacity` bytes including the terminating zero, always terminates when
// capacity > 0, and returns false when the whole text did not fit (the buffer
// then holds as much as fitted, cut before a Shift-JIS lead byte whose second
// byte would not fit).
bool CopyText(char* destination, size_t capacity, const char* source);
bool AppendText(char* destination, size_t capacity, const char* source);
bool FormatText(char* destination, size_t capacity, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
bool FormatTextV(char* destination, size_t capacity, const char* format, va_list arguments);

template <size_t N>
inline bool CopyText(char (&destination)[N], const char* source) {
    return CopyText(destination, N, source);
}
template <size_t N>
inline bool AppendText(char (&destination)[N], const char* source) {
    return AppendText(destination, N, source);
}

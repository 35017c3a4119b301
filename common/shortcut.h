#pragma once
#include <cstddef>

// The target path of a shell shortcut (.lnk), read through the shell's link
// object. 1 and the destination filled; 0 (destination empty) when the file is
// no shortcut, the link has no path, or the path does not fit.
int ResolveShortcut(const char* shortcutPath, char* destination, size_t capacity);

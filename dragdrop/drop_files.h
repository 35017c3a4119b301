#pragma once
#include <windows.h>

// The standard dropped-files list (CF_HDROP): a DROPFILES header of 20 bytes,
// then every path with its terminating zero and one more zero character.
// With `wide` the names are UTF-16 (converted from the ANSI code page), else
// ANSI. One block of moveable, zero-filled global memory that the receiver
// owns; null when memory is short or a path cannot be converted.
HGLOBAL BuildDropFiles(const char* const* paths, int count, bool wide);

// The same list from UTF-16 paths (always a wide list): the real names of
// files whose names the ANSI code page cannot spell.
HGLOBAL BuildWideDropFiles(const wchar_t* const* paths, int count);

#pragma once
#include <windows.h>

#include <cstddef>

// The small files of ConfigFolder ("Pakelo.his", "Pakelo.key", "Pakelo.tob"),
// each named by its bare file name and reached through ConfigFolder.

// Opens the file for reading (shared reading allowed); INVALID_HANDLE_VALUE when
// it does not exist or cannot be opened.
HANDLE OpenConfigFileForReading(const char* name);

// Reads up to `capacity` bytes from the start of the file; the number of bytes
// read, or -1 when the file does not open.
long ReadConfigFile(const char* name, void* buffer, size_t capacity);

// Writes the whole contents into a scratch file beside `name` and only when that
// is complete ("<name>.new") puts it in place of the old file, so that a failed write never
// leaves a half-written file behind. false when nothing was replaced.
bool ReplaceConfigFile(const char* name, const void* bytes, size_t size);

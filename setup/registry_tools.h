#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

// Small registry chores of the installer and the shell extension. A value name
// of nullptr is the key's default value. Writers create the key when it is
// missing and report nothing: a step that fails is skipped.

void WriteRegistryText(HKEY root, const char* key, const char* name, const char* text);
void WriteRegistryBinary(HKEY root, const char* key, const char* name, const void* bytes, DWORD size);
// Reads a REG_SZ (or REG_EXPAND_SZ, unexpanded) into a buffer of `capacity`
// bytes, always terminated; false, with an empty buffer, when the key or the
// value is missing, has another type or does not fit.
bool ReadRegistryText(HKEY root, const char* key, const char* name, char* text, size_t capacity);
// Reads a REG_BINARY of exactly `size` bytes; false, and the buffer untouched,
// otherwise.
bool ReadRegistryBinary(HKEY root, const char* key, const char* name, void* bytes, DWORD size);
bool RegistryKeyExists(HKEY root, const char* key);
// Removes parent\name with everything below it; a missing key is skipped. The
// first subkey is removed as many times as the key had subkeys, so a subkey
// that cannot be removed ends the loop rather than repeating it forever.
void DeleteKeyTree(HKEY parent, const char* name);

#pragma once
#include <cstdint>

// The registry entries the shell needs to find and use the shell extension, all
// below HKEY_CLASSES_ROOT.

// Bits of `entries`: which drop entries the installer created.
const uint8_t ExtractEntryBits = 0x0F;   // ".PakeloExtract" files.
const uint8_t CompressEntryBits = 0xF0;  // ".PakeloCompress" files.

// The flag word "ShelltyMode" that the installer stores and the menus read,
// 0 when the key or the value is missing.
uint32_t ReadShelltyMode();

// The installer's registration: "Pakelo" with "ShelltyMode" and "path" always;
// when there are menu items or drop entries also the server, its handler keys,
// the drop entries' classes with their option keys, and then regsvr32 on the
// library.
void RegisterShellExtension(uint32_t shelltyMode, uint8_t entries);
// Removes everything RegisterShellExtension can write, then runs "regsvr32 /u".
void UnregisterShellExtension();

// What the server registers about itself (DllRegisterServer): the two class ids
// with `serverPath` as their in-process server, and the context-menu, drag-drop
// and property-sheet handler keys of "*", "Directory", "Folder" and "Drive".
void RegisterShelltyServer(const char* serverPath);
// Removes exactly those keys (DllUnregisterServer).
void UnregisterShelltyServer();

// Runs regsvr32 with `arguments` ("/s" or "/s /u", then the quoted library) and
// waits for it. Tests replace it to see the command instead.
using RegistrationCommandRunner = void (*)(const char* arguments);
extern RegistrationCommandRunner RunRegistrationCommand;
void RunSystemRegsvr32(const char* arguments);

#pragma once
#include <windows.h>

#include <cstdint>

// What Instoro.pkx knows about where it runs, computed when it is loaded, and
// the little state that the shell extension's objects share across the process.

// The folder of the executable that loaded the library, with its trailing
// backslash. The installer runs inside Pakelo, so there it is Pakelo's folder.
extern char HostFolder[MAX_PATH];
// HostFolder followed by "Instoro.pkx": the library as the installer registers it.
extern char LibraryPath[MAX_PATH];
// The library's own module: dialogs, icons and pages come from it.
extern HINSTANCE LibraryModule;

// Class factories and handler objects alive; 0 lets the shell unload the
// library. The shell may create and release objects on several threads, so the
// count only changes through interlocked operations.
extern LONG LiveObjectCount;

extern const CLSID ShelltyFirstClass;   // {7A3C91E2-5D04-4b6f-9E18-C2B7F0A4D635}
extern const CLSID ShelltySecondClass;  // {0F6B2D94-8E71-4c3a-B5D9-3A1E6C7F2B08}
// The class ids as the registry stores them (38 characters, braces included).
extern const char ShelltyFirstClassText[];
extern const char ShelltySecondClassText[];

// Fills HostFolder, LibraryPath and LibraryModule; the library's entry routine
// calls it on every notification.
void InitialiseLibraryState(HINSTANCE module);

#include "setup/library_state.h"

#include "common/path_utils.h"
#include "common/text.h"

char HostFolder[MAX_PATH];
char LibraryPath[MAX_PATH];
HINSTANCE LibraryModule;
LONG LiveObjectCount;

const CLSID ShelltyFirstClass = {0x7A3C91E2, 0x5D04, 0x4b6f, {0x9E, 0x18, 0xC2, 0xB7, 0xF0, 0xA4, 0xD6, 0x35}};
const CLSID ShelltySecondClass = {0x0F6B2D94, 0x8E71, 0x4c3a, {0xB5, 0xD9, 0x3A, 0x1E, 0x6C, 0x7F, 0x2B, 0x08}};
const char ShelltyFirstClassText[] = "{7A3C91E2-5D04-4b6f-9E18-C2B7F0A4D635}";
const char ShelltySecondClassText[] = "{0F6B2D94-8E71-4c3a-B5D9-3A1E6C7F2B08}";

static const char LibraryFileName[] = "Instoro.pkx";

void InitialiseLibraryState(HINSTANCE module) {
    LibraryModule = module;
    char executable[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, executable, sizeof executable);
    if (length == 0 || length >= sizeof executable) executable[0] = '\0';
    // The cut is after the last backslash, found stepping over double-byte
    // characters: a Shift-JIS trail byte 0x5C is not a separator.
    char* lastBackslash = FindSingleByteChar(executable, '\\', 1);
    if (lastBackslash) lastBackslash[1] = '\0';
    else executable[0] = '\0';
    CopyText(HostFolder, executable);
    if (!CopyText(LibraryPath, HostFolder) || !AppendText(LibraryPath, LibraryFileName)) LibraryPath[0] = '\0';
}

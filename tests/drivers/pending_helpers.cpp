// Weak stand-ins for program-wide helpers that the drivers use; the real
// definitions in pakelo_core take their place as soon as they are linked.
#include <windows.h>

#include <cstring>

#include "common/file_utils.h"
#include "common/path_utils.h"
#include "common/window_utils.h"
#include "settings/settings.h"

__attribute__((weak)) SettingsRecord Settings;
__attribute__((weak)) char ProgramFolder[MAX_PATH];

__attribute__((weak)) uint32_t FileSize32(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0xFFFFFFFFu;
    DWORD size = GetFileSize(file, nullptr);
    CloseHandle(file);
    return size;
}

__attribute__((weak)) int IsLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

__attribute__((weak)) char* FileNamePart(char* path) {
    char* name = path;
    for (char* p = path; *p; ++p) {
        if (IsLeadByte((unsigned char)*p) && p[1]) {
            ++p;
            continue;
        }
        if (*p == '\\' || *p == '/') name = p + 1;
    }
    return name;
}

__attribute__((weak)) int GetExtension(const char* name, char* destination, size_t capacity) {
    const char* dot = nullptr;
    for (const char* p = name; *p; ++p) {
        if (IsLeadByte((unsigned char)*p) && p[1]) {
            ++p;
            continue;
        }
        if (*p == '.') dot = p;
    }
    if (!dot || capacity == 0) return 0;
    size_t i = 0;
    for (; dot[i] && i + 1 < capacity; ++i)
        destination[i] = (dot[i] >= 'A' && dot[i] <= 'Z') ? dot[i] + 32 : dot[i];
    destination[i] = '\0';
    return 1;
}

__attribute__((weak)) void ForceForeground(HWND window) {
    if (window) SetForegroundWindow(window);
}

__attribute__((weak)) void CenterWindowOver(HWND reference, HWND window) {}

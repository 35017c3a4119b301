#include "settings/config_file_io.h"

#include "common/text.h"
#include "settings/settings.h"

// The file's full path in ConfigFolder. A full path rather than a change of the
// current directory: should ConfigFolder be missing, a bare name would reach a
// file of the same name in whatever folder happens to be current.
static bool ConfigFilePath(const char* name, const char* suffix, char (&path)[MAX_PATH]) {
    return ConfigFolder[0] && FormatText(path, sizeof path, "%s%s%s", ConfigFolder, name, suffix);
}

HANDLE OpenConfigFileForReading(const char* name) {
    char path[MAX_PATH];
    if (!ConfigFilePath(name, "", path)) return INVALID_HANDLE_VALUE;
    return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

long ReadConfigFile(const char* name, void* buffer, size_t capacity) {
    HANDLE file = OpenConfigFileForReading(name);
    if (file == INVALID_HANDLE_VALUE) return -1;
    size_t total = 0;
    while (total < capacity) {
        DWORD got = 0;
        DWORD wanted = (DWORD)(capacity - total > 65536 ? 65536 : capacity - total);
        if (!ReadFile(file, (char*)buffer + total, wanted, &got, nullptr) || got == 0) break;
        total += got;
    }
    CloseHandle(file);
    return (long)total;
}

static bool WriteAll(HANDLE file, const void* bytes, size_t size) {
    const char* next = (const char*)bytes;
    while (size > 0) {
        DWORD written = 0;
        DWORD chunk = (DWORD)(size > 65536 ? 65536 : size);
        if (!WriteFile(file, next, chunk, &written, nullptr) || written == 0) return false;
        next += written;
        size -= written;
    }
    return true;
}

bool ReplaceConfigFile(const char* name, const void* bytes, size_t size) {
    // The new contents go to "<name>.new" first, as "Pakelo.cfg" does.
    char path[MAX_PATH], scratch[MAX_PATH];
    if (!ConfigFilePath(name, "", path) || !ConfigFilePath(name, ".new", scratch)) return false;
    HANDLE file = CreateFileA(scratch, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool complete = WriteAll(file, bytes, size) && FlushFileBuffers(file);
    CloseHandle(file);
    if (complete && MoveFileExA(scratch, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileA(scratch);
    return false;
}

#include "setup/registry_tools.h"

#include <cstring>

void WriteRegistryText(HKEY root, const char* key, const char* name, const char* text) {
    HKEY opened;
    if (RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened, nullptr) != ERROR_SUCCESS) return;
    // The stored length counts the terminating zero.
    RegSetValueExA(opened, name, 0, REG_SZ, (const BYTE*)text, (DWORD)strlen(text) + 1);
    RegCloseKey(opened);
}

void WriteRegistryBinary(HKEY root, const char* key, const char* name, const void* bytes, DWORD size) {
    HKEY opened;
    if (RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened, nullptr) != ERROR_SUCCESS) return;
    RegSetValueExA(opened, name, 0, REG_BINARY, (const BYTE*)bytes, size);
    RegCloseKey(opened);
}

bool ReadRegistryText(HKEY root, const char* key, const char* name, char* text, size_t capacity) {
    if (capacity == 0) return false;
    text[0] = '\0';
    HKEY opened;
    if (RegOpenKeyExA(root, key, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) return false;
    // One byte is kept back so that a value stored without its zero still ends.
    DWORD type = 0;
    DWORD size = (DWORD)(capacity - 1);
    LONG result = RegQueryValueExA(opened, name, nullptr, &type, (BYTE*)text, &size);
    RegCloseKey(opened);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || size > capacity - 1) {
        text[0] = '\0';
        return false;
    }
    text[size] = '\0';
    return true;
}

bool ReadRegistryBinary(HKEY root, const char* key, const char* name, void* bytes, DWORD size) {
    HKEY opened;
    if (RegOpenKeyExA(root, key, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) return false;
    BYTE buffer[16];
    DWORD type = 0;
    DWORD stored = sizeof buffer;
    LONG result = RegQueryValueExA(opened, name, nullptr, &type, buffer, &stored);
    RegCloseKey(opened);
    if (result != ERROR_SUCCESS || type != REG_BINARY || stored != size) return false;
    memcpy(bytes, buffer, size);
    return true;
}

bool RegistryKeyExists(HKEY root, const char* key) {
    HKEY opened;
    if (RegOpenKeyExA(root, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
}

void DeleteKeyTree(HKEY parent, const char* name) {
    HKEY opened;
    if (RegOpenKeyExA(parent, name, 0, KEY_READ | KEY_WRITE | DELETE, &opened) != ERROR_SUCCESS) return;
    DWORD subkeys = 0;
    RegQueryInfoKeyA(opened, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr);
    for (DWORD i = 0; i < subkeys; i++) {
        char subkey[256];
        DWORD length = sizeof subkey;
        if (RegEnumKeyExA(opened, 0, subkey, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        DeleteKeyTree(opened, subkey);
    }
    RegCloseKey(opened);
    RegDeleteKeyA(parent, name);
}

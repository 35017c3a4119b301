#include "tests/instoro/instoro_test_support.h"

#include <algorithm>

#include "setup/install.h"
#include "setup/library_state.h"
#include "setup/registration.h"
#include "setup/registry_tools.h"

std::vector<std::string> RecordedRegsvr32;

static void RecordRegsvr32(const char* arguments) { RecordedRegsvr32.push_back(arguments); }

static const bool LibraryPrepared = [] {
    InitialiseLibraryState(GetModuleHandleA(nullptr));
    RunRegistrationCommand = RecordRegsvr32;
    return true;
}();

static std::string Hex(const BYTE* bytes, DWORD size) {
    static const char Digits[] = "0123456789abcdef";
    std::string text;
    for (DWORD i = 0; i < size; i++) {
        text += Digits[bytes[i] >> 4];
        text += Digits[bytes[i] & 15];
    }
    return text;
}

static void DumpKey(HKEY key, const std::string& path, std::vector<std::string>* lines) {
    lines->push_back(path);
    for (DWORD i = 0;; i++) {
        char name[16384];
        DWORD nameLength = sizeof name;
        BYTE data[4096];
        DWORD dataSize = sizeof data;
        DWORD type = 0;
        if (RegEnumValueA(key, i, name, &nameLength, nullptr, &type, data, &dataSize) != ERROR_SUCCESS) break;
        std::string line = path + "|" + name + "=";
        if (type == REG_SZ) line += "sz:" + std::string((const char*)data, dataSize ? dataSize - 1 : 0);
        else if (type == REG_BINARY) line += "bin:" + Hex(data, dataSize);
        else line += "type" + std::to_string(type) + ":" + Hex(data, dataSize);
        lines->push_back(line);
    }
    for (DWORD i = 0;; i++) {
        char name[256];
        DWORD nameLength = sizeof name;
        if (RegEnumKeyExA(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        HKEY subkey;
        if (RegOpenKeyExA(key, name, 0, KEY_READ, &subkey) != ERROR_SUCCESS) continue;
        DumpKey(subkey, path + "\\" + name, lines);
        RegCloseKey(subkey);
    }
}

std::vector<std::string> DumpClassesTree(const std::string& key) {
    std::vector<std::string> lines;
    HKEY opened;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return lines;
    DumpKey(opened, key, &lines);
    RegCloseKey(opened);
    std::sort(lines.begin(), lines.end());
    return lines;
}

bool ClassesKeyExists(const std::string& key) { return RegistryKeyExists(HKEY_CLASSES_ROOT, key.c_str()); }

std::string ClassesText(const std::string& key, const char* name) {
    char text[1024];
    if (!ReadRegistryText(HKEY_CLASSES_ROOT, key.c_str(), name, text, sizeof text)) return "<missing>";
    return text;
}

void SetClassesText(const std::string& key, const char* name, const std::string& text) {
    WriteRegistryText(HKEY_CLASSES_ROOT, key.c_str(), name, text.c_str());
}

void DeleteClassesTree(const std::string& key) { DeleteKeyTree(HKEY_CLASSES_ROOT, key.c_str()); }

void RemoveEverythingInstalled() {
    UninstallAll();
    RecordedRegsvr32.clear();
}

#include "setup/associations.h"

#include <cstring>

#include "common/path_utils.h"
#include "common/text.h"
#include "setup/library_state.h"
#include "setup/registry_tools.h"

const char* const FormatExtensions[FormatCount] = {".lzh", ".zip", ".cab", ".rar", ".tar", ".arj",
                                                   ".ish", ".yz1", ".ace", ".gca", ".noa", ".777"};
FormatIcon FormatIcons[FormatCount];

static const char BackupValue[] = "Pakelo_Backup";
// Class names are read with the limit the classes have always had.
static const size_t ClassNameCapacity = 256;

void SetStandardIcon(FormatIcon* icon) {
    if (!CopyText(icon->iconFile, HostFolder) || !AppendText(icon->iconFile, "Pakelo.exe")) icon->iconFile[0] = '\0';
    icon->iconNumber = 1;
}

bool IsPlainExtension(const char* extension) {
    if (!extension || extension[0] != '.' || extension[1] == '\0') return false;
    size_t length = 0;
    for (const unsigned char* c = (const unsigned char*)extension + 1; *c; c++, length++) {
        if (*c < 0x20 || *c == '\\') return false;
        if (IsLeadByte(*c)) {
            // A lead byte needs a valid second byte after it to be a character.
            if (CharLength((const char*)c) != 2) return false;
            c++;
            length++;
        }
    }
    return length + 1 <= 255;
}

// "Pakelo(lzh)": the format's short name is its main extension without the dot.
static void FormatProgId(int formatId, char* progId, size_t capacity) {
    FormatText(progId, capacity, "Pakelo(%s)", FormatExtensions[formatId] + 1);
}

bool AssociateExtension(const char* extension, int formatId) {
    if (!IsPlainExtension(extension) || formatId < 0 || formatId >= FormatCount) return false;
    char progId[32];
    FormatProgId(formatId, progId, sizeof progId);

    // A class named before is kept, also an empty one: the key was there, so
    // uninstalling must leave it. A key that already names the class keeps the
    // backup it has.
    if (RegistryKeyExists(HKEY_CLASSES_ROOT, extension)) {
        char previous[ClassNameCapacity];
        ReadRegistryText(HKEY_CLASSES_ROOT, extension, nullptr, previous, sizeof previous);
        if (strcmp(previous, progId) != 0) WriteRegistryText(HKEY_CLASSES_ROOT, extension, BackupValue, previous);
    }
    WriteRegistryText(HKEY_CLASSES_ROOT, extension, nullptr, progId);

    char text[2 * MAX_PATH];
    char key[64];
    FormatText(text, sizeof text, "書庫-%s", extension + 1);
    WriteRegistryText(HKEY_CLASSES_ROOT, progId, nullptr, text);
    FormatText(key, sizeof key, "%s\\shell\\open", progId);
    WriteRegistryText(HKEY_CLASSES_ROOT, key, nullptr, "Pakeloで開く");
    FormatText(key, sizeof key, "%s\\DefaultIcon", progId);
    if (FormatText(text, sizeof text, "%s,%d", FormatIcons[formatId].iconFile, (int)FormatIcons[formatId].iconNumber))
        WriteRegistryText(HKEY_CLASSES_ROOT, key, nullptr, text);
    // The program path is quoted as well as the shell's placeholder: unquoted,
    // a folder with a blank would let the shell start a program named after
    // the part before the blank.
    FormatText(key, sizeof key, "%s\\shell\\open\\command", progId);
    if (FormatText(text, sizeof text, "\"%sPakelo.exe\" o# \"%%1\"", HostFolder))
        WriteRegistryText(HKEY_CLASSES_ROOT, key, nullptr, text);
    return true;
}

void RestoreExtension(const char* extension, int formatId) {
    if (!IsPlainExtension(extension) || formatId < 0 || formatId >= FormatCount) return;
    if (!RegistryKeyExists(HKEY_CLASSES_ROOT, extension)) return;
    char progId[32];
    FormatProgId(formatId, progId, sizeof progId);
    char current[ClassNameCapacity];
    ReadRegistryText(HKEY_CLASSES_ROOT, extension, nullptr, current, sizeof current);
    if (strcmp(current, progId) != 0) return;

    HKEY key;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, extension, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    char backup[ClassNameCapacity] = "";
    DWORD type = 0;
    DWORD size = sizeof backup - 1;
    bool hasBackup = RegQueryValueExA(key, BackupValue, nullptr, &type, (BYTE*)backup, &size) == ERROR_SUCCESS &&
                     type == REG_SZ;
    if (!hasBackup) {
        RegCloseKey(key);
        DeleteKeyTree(HKEY_CLASSES_ROOT, extension);
        return;
    }
    backup[size < sizeof backup ? size : sizeof backup - 1] = '\0';
    RegSetValueExA(key, nullptr, 0, REG_SZ, (const BYTE*)backup, (DWORD)strlen(backup) + 1);
    RegDeleteValueA(key, BackupValue);
    RegCloseKey(key);
}

bool IsAssociated(const char* extension) {
    if (!IsPlainExtension(extension) || !RegistryKeyExists(HKEY_CLASSES_ROOT, extension)) return false;
    char current[ClassNameCapacity];
    ReadRegistryText(HKEY_CLASSES_ROOT, extension, nullptr, current, sizeof current);
    for (int formatId = 0; formatId < FormatCount; formatId++) {
        char progId[32];
        FormatProgId(formatId, progId, sizeof progId);
        if (strcmp(current, progId) == 0) return RegistryKeyExists(HKEY_CLASSES_ROOT, progId);
    }
    return false;
}

void LoadFormatIcons() {
    for (int formatId = 0; formatId < FormatCount; formatId++) {
        FormatIcon* icon = &FormatIcons[formatId];
        char key[64];
        FormatText(key, sizeof key, "Pakelo(%s)\\DefaultIcon", FormatExtensions[formatId] + 1);
        char value[MAX_PATH + 1];
        if (!IsAssociated(FormatExtensions[formatId]) || !RegistryKeyExists(HKEY_CLASSES_ROOT, key)) {
            SetStandardIcon(icon);
            continue;
        }
        ReadRegistryText(HKEY_CLASSES_ROOT, key, nullptr, value, sizeof value);
        // The icon's number follows the last comma; without one the number is 0.
        char* comma = FindSingleByteChar(value, ',', 1);
        icon->iconNumber = 0;
        if (comma) {
            *comma = '\0';
            icon->iconNumber = ParseDecimal(comma + 1);
        }
        CopyText(icon->iconFile, value);
    }
}

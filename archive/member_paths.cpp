#include "archive/member_paths.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "common/path_utils.h"
#include "common/text.h"
#include "settings/settings.h"

static bool IsDeviceName(const std::string& component) {
    static const char* const devices[] = {"CON", "PRN", "AUX", "NUL"};
    static const char* const numbered[] = {"COM", "LPT"};
    // The device is reached whatever extension follows its name.
    std::string base = component.substr(0, component.find('.'));
    for (char& c : base)
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    for (const char* device : devices)
        if (base == device) return true;
    for (const char* prefix : numbered)
        if (base.size() == 4 && base.compare(0, 3, prefix) == 0 && base[3] >= '1' && base[3] <= '9') return true;
    return false;
}

// One component between separators, as a Windows file name that names
// exactly the file it reads.
static bool IsPlainComponent(const std::string& component) {
    if (component.empty() || component == "." || component == "..") return false;
    char lastChar = component.back();
    if (lastChar == '.' || lastChar == ' ') return false;
    for (size_t i = 0; i < component.size(); ++i) {
        unsigned char c = (unsigned char)component[i];
        if (CharLength(component.c_str() + i) == 2) {
            ++i;  // The second byte of a double-byte character is never a special one.
            continue;
        }
        if (c < 0x20 || strchr("<>:\"|?*", c)) return false;
    }
    return !IsDeviceName(component);
}

bool WorkFolderPath(const char* relative, char* destination, size_t capacity) {
    if (capacity == 0) return false;
    destination[0] = '\0';
    if (WorkFolder[0] == '\0') return false;
    std::string path = WorkFolder;
    if (relative[0] == '/' || relative[0] == '\\') ++relative;
    const char* component = relative;
    while (*component != '\0') {
        const char* end = FindSeparator(component, 0);
        std::string text = end ? std::string(component, (size_t)(end - component)) : std::string(component);
        if (!IsPlainComponent(text)) return false;
        path += text;
        if (!end) break;
        if (end[1] == '\0') break;  // A folder path may end with its separator.
        path += '\\';
        component = end + 1;
    }
    if (path.size() >= capacity || path.size() >= MAX_PATH) return false;

    // The system's own reading of the path must be the path itself and lie
    // inside the WorkFolder: nothing was stripped, joined or resolved away.
    char full[MAX_PATH], fullWork[MAX_PATH];
    DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    DWORD workLength = GetFullPathNameA(WorkFolder, sizeof fullWork, fullWork, nullptr);
    if (length == 0 || length >= sizeof full || workLength == 0 || workLength >= sizeof fullWork) return false;
    const char* rest = path.c_str() + strlen(WorkFolder);
    if (length < workLength ||
        CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, full, (int)workLength, fullWork, (int)workLength) !=
            CSTR_EQUAL ||
        strcmp(full + workLength, rest) != 0)
        return false;
    memcpy(destination, path.c_str(), path.size() + 1);
    return true;
}

bool MemberWorkPath(const char* folderColumn, const char* nameColumn, char* destination, size_t capacity) {
    if (capacity > 0) destination[0] = '\0';
    if (nameColumn[0] == '\0') return false;
    char relative[2 * MAX_PATH];
    if (!CopyText(relative, folderColumn) || !AppendText(relative, nameColumn)) return false;
    // The name column is one name: a separator in it would point elsewhere.
    if (FindSeparator(nameColumn, 0)) return false;
    return WorkFolderPath(relative, destination, capacity);
}

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "archive/archive_views.h"
#include "archive/current_archive.h"
#include "common/file_utils.h"
#include "common/path_utils.h"
#include "common/text.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"

static const char NoTypeSlotText[] = "_notypes_";
static const char UnknownTypeName[] = "不明なファイル";

bool MemberTypeExtension(const char* namePart, char (&extension)[10]) {
    return GetExtension(namePart, extension, sizeof extension) != 0;
}

int FindTypeSlot(const char* namePart) {
    char extension[TypeExtensionSlotSize];
    if (!MemberTypeExtension(namePart, extension)) CopyText(extension, NoTypeSlotText);
    int slot = 0;
    for (; slot < CurrentArchive.TypeSlotCount && CurrentArchive.TypeExtensions[slot][0] != '\0'; ++slot) {
        if (strcmp(CurrentArchive.TypeExtensions[slot], extension) == 0) return slot;
    }
    return slot;
}

// The slots BuildTypeTables filled, by extension: finding a member's slot
// costs one lookup however many types the archive has.
static std::unordered_map<std::string, int> SlotsByExtension;

int MemberTypeSlot(const char* namePart) {
    if (SlotsByExtension.empty()) return FindTypeSlot(namePart);
    char extension[TypeExtensionSlotSize];
    if (!MemberTypeExtension(namePart, extension)) CopyText(extension, NoTypeSlotText);
    auto found = SlotsByExtension.find(extension);
    return found != SlotsByExtension.end() ? found->second : (int)SlotsByExtension.size();
}

static bool IsReservedDeviceName(const char* name) {
    static const char* const devices[] = {"CON", "PRN", "AUX", "NUL"};
    char base[8] = {};
    size_t length = 0;
    for (; name[length] != '\0' && name[length] != '.' && length < sizeof base - 1; ++length) {
        char c = name[length];
        base[length] = (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
    }
    if (name[length] != '\0' && name[length] != '.') return false;  // Longer than any device name.
    for (const char* device : devices)
        if (strcmp(base, device) == 0) return true;
    return length == 4 && (strncmp(base, "COM", 3) == 0 || strncmp(base, "LPT", 3) == 0) && base[3] >= '1' &&
           base[3] <= '9';
}

// Whether a member's name part can be used as the name of a dummy file as it is:
// member names come from the archive and are not trusted to be file names.
static bool IsPlainFileName(const char* name) {
    if (name[0] == '\0' || strspn(name, ".") == strlen(name)) return false;
    for (const char* p = name; *p != '\0'; ++p) {
        unsigned char c = (unsigned char)*p;
        if (IsLeadByte(c)) {
            // A lead byte without a valid second byte is no character at all.
            if (CharLength(p) != 2) return false;
            ++p;  // A second byte may be 0x5C or 0x7C and is part of the character.
            continue;
        }
        if (c < 0x20 || strchr("<>:\"/\\|?*", c)) return false;
    }
    char last = name[strlen(name) - 1];
    if (last == '.' || last == ' ') return false;  // Windows would drop it.
    return !IsReservedDeviceName(name);
}

// The dummy file for a new type: the member's own name part when it is a plain
// file name that fits, else a stand-in of the same extension.
static void DummyFilePath(const char* folder, const char* namePart, const char* extension, char* path,
                          size_t capacity) {
    if (IsPlainFileName(namePart) && CopyText(path, capacity, folder) && AppendText(path, capacity, namePart))
        return;
    char standIn[2 + TypeExtensionSlotSize] = "_";
    AppendText(standIn, extension);
    for (char* p = standIn; *p != '\0'; ++p) {
        if (CharLength(p) == 2) {
            ++p;
            continue;
        }
        if ((unsigned char)*p < 0x20 || strchr("<>:\"/\\|?* ", *p)) *p = '_';
    }
    size_t length = strlen(standIn);
    if (standIn[length - 1] == '.') standIn[length - 1] = '_';
    CopyText(path, capacity, folder);
    AppendText(path, capacity, standIn);
}

static void CreateEmptyFile(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

static void AppendShellIcon(HIMAGELIST list, const char* path, UINT size) {
    SHFILEINFOA info = {};
    if (SHGetFileInfoA(path, 0, &info, sizeof info, SHGFI_ICON | size) && info.hIcon) {
        ImageList_AddIcon(list, info.hIcon);
        DestroyIcon(info.hIcon);
    } else {
        // Keep image n beside slot n even when the shell has no icon to give.
        HICON blank = LoadIconA(nullptr, (LPCSTR)IDI_APPLICATION);
        ImageList_AddIcon(list, blank);
    }
}

bool BuildTypeTables(HWND window, const ViewProgress* progress) {
    char folder[MAX_PATH];
    CopyText(folder, WorkFolder);
    AppendText(folder, "____get____\\");
    MakeFolderPath(folder);

    const UINT flags = ILC_COLOR8 | ILC_MASK;
    CurrentArchive.LargeIcons = ImageList_Create(32, 32, flags, 0, 0);
    CurrentArchive.SmallIcons = ImageList_Create(16, 16, flags, 0, 0);
    CurrentArchive.TreeIcons = ImageList_Create(16, 16, flags, 0, 0);

    HINSTANCE instance = GetModuleHandleA(nullptr);
    HICON archiveIcon = (HICON)LoadImageA(instance, MAKEINTRESOURCEA(IDI_ARCHIVE_NODE), IMAGE_ICON, 16, 16, 0);
    if (!archiveIcon) archiveIcon = LoadIconA(nullptr, (LPCSTR)IDI_APPLICATION);
    ImageList_AddIcon(CurrentArchive.TreeIcons, archiveIcon);
    DestroyIcon(archiveIcon);
    char folderWithoutSeparator[MAX_PATH];
    CopyText(folderWithoutSeparator, folder);
    folderWithoutSeparator[strlen(folderWithoutSeparator) - 1] = '\0';
    AppendShellIcon(CurrentArchive.TreeIcons, folderWithoutSeparator, SHGFI_SMALLICON);

    char noType[MAX_PATH];
    CopyText(noType, WorkFolder);
    AppendText(noType, "__notype__");
    CreateEmptyFile(noType);
    AppendShellIcon(CurrentArchive.LargeIcons, noType, SHGFI_LARGEICON);
    AppendShellIcon(CurrentArchive.SmallIcons, noType, SHGFI_SMALLICON);

    const int count = CurrentArchive.EntryCount;
    CurrentArchive.TypeSlotCount = count + 1;
    CurrentArchive.TypeExtensions =
        (char(*)[TypeExtensionSlotSize])calloc((size_t)CurrentArchive.TypeSlotCount, TypeExtensionSlotSize);
    CurrentArchive.TypeNames = (char(*)[TypeNameSlotSize])calloc((size_t)CurrentArchive.TypeSlotCount, TypeNameSlotSize);
    if (!CurrentArchive.TypeExtensions || !CurrentArchive.TypeNames) {
        ReleaseTypeTables();
        return true;  // The rows then show image 0 and no type name.
    }
    CopyText(CurrentArchive.TypeExtensions[0], TypeExtensionSlotSize, NoTypeSlotText);
    CopyText(CurrentArchive.TypeNames[0], TypeNameSlotSize, UnknownTypeName);
    SlotsByExtension.clear();
    SlotsByExtension.emplace(NoTypeSlotText, 0);

    int used = 1;
    for (int i = 0; i < count; ++i) {
        if (!ViewProgressStep(progress, i * 30 / count + 10)) return false;
        const char* namePart = FileNamePart(EntryTable[i].fileName);
        char extension[TypeExtensionSlotSize];
        if (!MemberTypeExtension(namePart, extension)) continue;
        if (SlotsByExtension.count(extension)) continue;
        char dummy[MAX_PATH];
        DummyFilePath(folder, namePart, extension, dummy, sizeof dummy);
        CreateEmptyFile(dummy);
        AppendShellIcon(CurrentArchive.LargeIcons, dummy, SHGFI_LARGEICON);
        AppendShellIcon(CurrentArchive.SmallIcons, dummy, SHGFI_SMALLICON);
        SHFILEINFOA info = {};
        SHGetFileInfoA(dummy, 0, &info, sizeof info, SHGFI_TYPENAME);
        CopyText(CurrentArchive.TypeNames[used], TypeNameSlotSize, info.szTypeName);
        CopyText(CurrentArchive.TypeExtensions[used], TypeExtensionSlotSize, extension);
        SlotsByExtension.emplace(extension, used);
        ++used;
    }
    return true;
}

void ReleaseTypeTables() {
    std::unordered_map<std::string, int>().swap(SlotsByExtension);
    free(CurrentArchive.TypeExtensions);
    free(CurrentArchive.TypeNames);
    CurrentArchive.TypeExtensions = nullptr;
    CurrentArchive.TypeNames = nullptr;
    CurrentArchive.TypeSlotCount = 0;
    HIMAGELIST* lists[] = {&CurrentArchive.LargeIcons, &CurrentArchive.SmallIcons, &CurrentArchive.TreeIcons};
    for (HIMAGELIST* list : lists) {
        if (*list) ImageList_Destroy(*list);
        *list = nullptr;
    }
}

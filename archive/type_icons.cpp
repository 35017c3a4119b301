#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "archive/archive_views.h"
#include "archive/current_archive.h"
#include "common/path_utils.h"
#include "common/text.h"
#include "resources/pakelo/resource_ids.h"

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

// The shell is asked by name and attributes only (SHGFI_USEFILEATTRIBUTES): it
// answers from the extension and the registry, so no file is made for a type
// and a member name, which comes from the archive, never reaches the disk.
static HICON ShellIcon(const char* name, DWORD attributes, UINT size) {
    SHFILEINFOA info = {};
    if (!SHGetFileInfoA(name, attributes, &info, sizeof info, SHGFI_ICON | SHGFI_USEFILEATTRIBUTES | size))
        return nullptr;
    return info.hIcon;
}

// Puts an icon at `index` of the list (or appends it when index is -1); a
// missing icon becomes the application icon, so that image n stays beside slot n.
static void PutIcon(HIMAGELIST list, int index, HICON icon) {
    ImageList_ReplaceIcon(list, index, icon ? icon : LoadIconA(nullptr, (LPCSTR)IDI_APPLICATION));
}

// The icons every open shows whatever the archive holds: the folder of the
// tree and the file of no known type. The first question to the shell loads
// its image cache (tens of milliseconds under Wine), so a thread started with
// the program asks these while the window is made and the archive listed.
struct FixedIcons {
    HICON folder = nullptr;     // Small.
    HICON noTypeLarge = nullptr;
    HICON noTypeSmall = nullptr;
};
static FixedIcons Fixed;
static HANDLE FixedIconsThread = nullptr;
static bool FixedIconsReady = false;

static void FetchFixedIcons(FixedIcons* icons) {
    icons->folder = ShellIcon("____get____", FILE_ATTRIBUTE_DIRECTORY, SHGFI_SMALLICON);
    icons->noTypeLarge = ShellIcon("__notype__", FILE_ATTRIBUTE_NORMAL, SHGFI_LARGEICON);
    icons->noTypeSmall = ShellIcon("__notype__", FILE_ATTRIBUTE_NORMAL, SHGFI_SMALLICON);
}

static DWORD WINAPI FixedIconsThreadMain(void*) {
    // The shell may use COM for the icons it extracts.
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    FetchFixedIcons(&Fixed);
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}

void StartTypeIconPrefetch() {
    if (FixedIconsThread || FixedIconsReady) return;
    FixedIconsThread = CreateThread(nullptr, 0, FixedIconsThreadMain, nullptr, 0, nullptr);
}

static const FixedIcons& TakeFixedIcons() {
    if (FixedIconsThread) {
        WaitForSingleObject(FixedIconsThread, INFINITE);
        CloseHandle(FixedIconsThread);
        FixedIconsThread = nullptr;
        FixedIconsReady = true;
    }
    if (!FixedIconsReady) {
        FetchFixedIcons(&Fixed);
        FixedIconsReady = true;
    }
    return Fixed;
}

void ReleaseTypeIconPrefetch() {
    TakeFixedIcons();
    for (HICON* icon : {&Fixed.folder, &Fixed.noTypeLarge, &Fixed.noTypeSmall}) {
        if (*icon) DestroyIcon(*icon);
        *icon = nullptr;
    }
    FixedIconsReady = false;
}

// Which slots have their icons and type name yet. A slot is filled the first
// time a row of its type is drawn or its type name is read, so an archive of
// hundreds of types costs the shell's time for the types on show only.
static std::vector<bool> SlotFilled;

void FillTypeSlot(int slot) {
    if (slot <= 0 || (size_t)slot >= SlotFilled.size() || SlotFilled[(size_t)slot]) return;
    SlotFilled[(size_t)slot] = true;
    // Any name with the type's extension stands for the type.
    char name[2 + TypeExtensionSlotSize] = "_";
    AppendText(name, CurrentArchive.TypeExtensions[slot]);
    HICON large = ShellIcon(name, FILE_ATTRIBUTE_NORMAL, SHGFI_LARGEICON);
    HICON small = ShellIcon(name, FILE_ATTRIBUTE_NORMAL, SHGFI_SMALLICON);
    PutIcon(CurrentArchive.LargeIcons, slot, large);
    PutIcon(CurrentArchive.SmallIcons, slot, small);
    if (large) DestroyIcon(large);
    if (small) DestroyIcon(small);
    SHFILEINFOA info = {};
    SHGetFileInfoA(name, FILE_ATTRIBUTE_NORMAL, &info, sizeof info, SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES);
    CopyText(CurrentArchive.TypeNames[slot], TypeNameSlotSize, info.szTypeName);
}

const char* TypeNameOfSlot(int slot) {
    if (!CurrentArchive.TypeNames || slot < 0 || slot >= CurrentArchive.TypeSlotCount) return "";
    FillTypeSlot(slot);
    return CurrentArchive.TypeNames[slot];
}

bool BuildTypeTables(HWND window, const ViewProgress* progress) {
    (void)window;
    const UINT flags = ILC_COLOR8 | ILC_MASK;
    CurrentArchive.LargeIcons = ImageList_Create(32, 32, flags, 0, 0);
    CurrentArchive.SmallIcons = ImageList_Create(16, 16, flags, 0, 0);
    CurrentArchive.TreeIcons = ImageList_Create(16, 16, flags, 0, 0);
    const FixedIcons& fixed = TakeFixedIcons();

    HINSTANCE instance = GetModuleHandleA(nullptr);
    HICON archiveIcon = (HICON)LoadImageA(instance, MAKEINTRESOURCEA(IDI_ARCHIVE_NODE), IMAGE_ICON, 16, 16, 0);
    PutIcon(CurrentArchive.TreeIcons, -1, archiveIcon);
    if (archiveIcon) DestroyIcon(archiveIcon);
    PutIcon(CurrentArchive.TreeIcons, -1, fixed.folder);
    PutIcon(CurrentArchive.LargeIcons, -1, fixed.noTypeLarge);
    PutIcon(CurrentArchive.SmallIcons, -1, fixed.noTypeSmall);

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
        char extension[TypeExtensionSlotSize];
        if (!MemberTypeExtension(FileNamePart(EntryTable[i].fileName), extension)) continue;
        if (!SlotsByExtension.emplace(extension, used).second) continue;
        CopyText(CurrentArchive.TypeExtensions[used], TypeExtensionSlotSize, extension);
        ++used;
    }
    // One image per slot in use from the start; FillTypeSlot puts the real ones in.
    ImageList_SetImageCount(CurrentArchive.LargeIcons, (UINT)used);
    ImageList_SetImageCount(CurrentArchive.SmallIcons, (UINT)used);
    SlotFilled.assign((size_t)used, false);
    SlotFilled[0] = true;
    return true;
}

void ReleaseTypeTables() {
    std::unordered_map<std::string, int>().swap(SlotsByExtension);
    std::vector<bool>().swap(SlotFilled);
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

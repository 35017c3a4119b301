// ExtractMembers: the destination (given, from the settings or asked in the
// extraction dialog), the automatic folder, the driver's or plug-in's Extract,
// the repair of rooted names, and what follows a visible extraction.
#include "archive/extract.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>

#include "archive/archive_views.h"
#include "archive/current_archive.h"
#include "archive/extract_dialog.h"
#include "archive/rooted_names.h"
#include "common/file_utils.h"
#include "common/main_window_state.h"
#include "common/path_utils.h"
#include "common/text.h"
#include "common/window_utils.h"
#include "drivers/archive_driver.h"
#include "plugins/plugin_manager.h"
#include "settings/settings.h"

static void StartExplorer(const char* folder) {
    ShellExecuteA(nullptr, "open", "Explorer", folder, nullptr, SW_SHOWNORMAL);
}

void (*OpenExtractedFolder)(const char* folder) = StartExplorer;

static const char DestinationTooLong[] = "解凍先のパスが長すぎます";
static const char WarningCaption[] = "警告";

static bool FullPathOf(const char* path, char* full, size_t capacity) {
    DWORD length = GetFullPathNameA(path, (DWORD)capacity, full, nullptr);
    return length > 0 && length < capacity && AddTrailingBackslash(full, capacity);
}

bool IsInsideWorkFolder(const char* folder) {
    char fullFolder[MAX_PATH], fullWork[MAX_PATH];
    if (WorkFolder[0] == '\0' || folder[0] == '\0') return false;
    if (!FullPathOf(folder, fullFolder, sizeof fullFolder) || !FullPathOf(WorkFolder, fullWork, sizeof fullWork))
        return false;
    size_t length = strlen(fullWork);
    if (strlen(fullFolder) < length) return false;
    return CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, fullFolder, (int)length, fullWork, (int)length) ==
           CSTR_EQUAL;
}

bool AppendArchiveNameFolder(char* folder, size_t capacity, const char* archivePath) {
    char name[MAX_PATH];
    if (!CopyText(name, FileNamePart(archivePath))) return false;
    char* point = FindSingleByteChar(name, '.', 1);
    if (point) *point = '\0';
    if (name[0] == '\0') return true;
    // The name before the extension can be anything a file may be called:
    // "...zip" gives "..", which would be the destination's parent.
    char safe[MAX_PATH + 1];
    if (!MakeSafeName(name, safe, sizeof safe)) return false;
    size_t length = strlen(folder);
    if (AppendText(folder, capacity, safe) && AddTrailingBackslash(folder, capacity)) return true;
    folder[length] = '\0';
    return false;
}

// The four extraction settings that the dialog's page may change for one
// extraction; the place mode and the default folder are not among them.
struct ExtractionChoices {
    uint8_t AutoFolderMode;
    uint8_t OpenAfterExtract;
    uint8_t IgnoreFolders;
    uint8_t AfterExtractFlags;
};

static ExtractionChoices CurrentChoices() {
    const BehaviourSettingsBlock& behaviour = Settings.BehaviourSettings;
    return {behaviour.AutoFolderMode, behaviour.OpenAfterExtract, behaviour.IgnoreFolders, behaviour.AfterExtractFlags};
}

static void PutBackChoices(const ExtractionChoices& choices) {
    BehaviourSettingsBlock& behaviour = Settings.BehaviourSettings;
    behaviour.AutoFolderMode = choices.AutoFolderMode;
    behaviour.OpenAfterExtract = choices.OpenAfterExtract;
    behaviour.IgnoreFolders = choices.IgnoreFolders;
    behaviour.AfterExtractFlags = choices.AfterExtractFlags;
}

// The destination of a call that takes its place from the settings. 0 when the
// dialog was cancelled, -1 when the folder does not fit, else 1.
static int DestinationFromSettings(HWND window, char* destination, size_t capacity, bool* dialogShown) {
    *dialogShown = false;
    switch (Settings.BehaviourSettings.ExtractPlaceMode) {
    case 1: GetSpecialFolderPath(destination, capacity, CSIDL_DESKTOP); break;
    case 2:
        if (!CopyText(destination, capacity, CurrentArchive.ArchiveFolder)) return -1;
        break;
    case 3:
        if (!CopyText(destination, capacity, Settings.DefaultExtractFolder)) return -1;
        break;
    default:
        *dialogShown = true;
        if (!RunExtractDialog(window, destination, capacity)) return 0;
        break;
    }
    return AddTrailingBackslash(destination, capacity) ? 1 : -1;
}

int32_t ExtractWithPlugin(HWND window, const char* archivePath, const char* destination, const char* memberList) {
    return ExtractListedByPlugin(window, archivePath, destination, memberList, EntryTable, CurrentArchive.EntryCount,
                                 MemberListCapacity);
}

static int32_t RunExtract(HWND window, const char* destination, const char* memberList) {
    if (CurrentArchive.FormatId == FormatPlugin)
        return ExtractWithPlugin(window, CurrentArchive.ArchivePath, destination, memberList);
    int format = CurrentArchive.FormatId;
    ArchiveDriver* driver = (format >= 0 && format < DriverCount) ? DriverTable[format] : nullptr;
    return driver ? driver->Extract(CurrentArchive.ArchivePath, destination, memberList) : 1;
}

// The folder to open after an extraction: the destination, and for an archive
// whose members all lie in folders the top folder of the first list row.
static void OpenDestination(HWND window, const char* destination) {
    char folder[MAX_PATH];
    CopyText(folder, destination);
    HWND list = ArchiveListView(window);
    if (CurrentArchive.AllInFolders && list && ListView_GetItemCount(list) > 0) {
        char memberFolder[MAX_PATH] = "";
        ListView_GetItemText(list, 0, 6, memberFolder, sizeof memberFolder);
        char* slash = FindSingleByteChar(memberFolder, '/', 0);
        if (slash) {
            *slash = '\0';
            AppendText(folder, memberFolder);
        }
    }
    OpenExtractedFolder(folder);
}

int ExtractMembers(HWND window, const char* memberList, int placeFromSettings, const char* givenDestination) {
    BusyScope busy;
    BehaviourSettingsBlock& behaviour = Settings.BehaviourSettings;
    const uint8_t savedShowResult = behaviour.ShowResult;
    const ExtractionChoices savedChoices = CurrentChoices();
    bool dialogShown = false;

    char destination[MAX_PATH];
    int placed;
    if (placeFromSettings) {
        placed = DestinationFromSettings(window, destination, sizeof destination, &dialogShown);
    } else {
        behaviour.ShowResult = 0;  // The archivers' result windows stay hidden.
        placed = (CopyText(destination, givenDestination ? givenDestination : "") &&
                  AddTrailingBackslash(destination, sizeof destination))
                     ? 1
                     : -1;
    }
    const bool visible = placeFromSettings || !IsInsideWorkFolder(destination);

    if (placed == 1 && visible &&
        (behaviour.AutoFolderMode == 1 || (behaviour.AutoFolderMode == 2 && !CurrentArchive.AllInFolders)) &&
        !AppendArchiveNameFolder(destination, sizeof destination, CurrentArchive.ArchivePath))
        placed = -1;
    if (placed == -1) MessageBoxA(window, DestinationTooLong, WarningCaption, MB_OK | MB_ICONWARNING);

    int32_t result = 1;
    if (placed == 1) {
        MakeFolderPath(destination);
        RootedNameSnapshot snapshot;
        if (CurrentArchive.HasRootedNames)
            TakeRootedNameSnapshot(destination, EntryTable, CurrentArchive.EntryCount, &snapshot);
        result = RunExtract(window, destination, memberList);
        if (result == 0 && CurrentArchive.HasRootedNames)
            MoveRootedMembers(destination, EntryTable, CurrentArchive.EntryCount, snapshot);
        if (result == 0 && visible && behaviour.OpenAfterExtract == 1) OpenDestination(window, destination);
    }
    // The quit choice made in the dialog counts for this extraction only.
    const bool quit = result == 0 && visible && (behaviour.AfterExtractFlags & 1);

    if (dialogShown) PutBackChoices(savedChoices);
    if (!placeFromSettings) behaviour.ShowResult = savedShowResult;
    if (placed == 1) {
        PlayEventSound(EventSoundFile(2));
        ForceForeground(window);
    }
    if (quit) PostMessageA(window, WM_CLOSE, 0, 0);
    return result == 0 ? 1 : 0;
}

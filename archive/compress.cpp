// CompressFiles: the offer to add to the open archive, the archive's name (by
// the compression dialog or the automatic place), its extension, the
// overwrite question, the driver's Compress and the self-extracting step.
#include "archive/compress.h"

#include <shlobj.h>

#include <cstring>

#include "archive/archive_views.h"
#include "archive/current_archive.h"
#include "archive/extract.h"
#include "common/file_utils.h"
#include "common/main_window_state.h"
#include "common/path_utils.h"
#include "common/text.h"
#include "common/window_utils.h"
#include "drivers/archive_driver.h"
#include "drivers/driver_messages.h"
#include "drivers/format_capabilities.h"
#include "drivers/formats.h"
#include "settings/settings.h"

static const char QuestionCaption[] = "質問";
static const char WarningCaption[] = "警告";
static const char ApologyCaption[] = "お詫び";
static const char AddQuestion[] = "開いている書庫に追加しますか？";
static const char RecompressRefused[] = "YZ1&GCA&NOA&777書庫への再圧縮は未対応";
static const char OverwriteQuestion[] =
    "指定されたファイルはすでに存在します。\nこのまま処理を続けると上書きされてしまいますがよろしいですか？？";
static const char SourceListTooLong[] =
    "圧縮するファイルが多すぎるため一度に圧縮できません\nファイルを減らしてください";
static const char NameTooLong[] = "作成する書庫のパスが長すぎます";
static const char NoFormatChosen[] = "作成する書庫の形式が選ばれていません";
static const char SourceFolderMissing[] = "圧縮するファイルのフォルダに移動できません";
static const char TreeFolderRefused[] = "ツリーで選ばれたフォルダの名前では追加できません";
static const char FormatNeverCreated[] = "この形式の書庫は作成できません";
static const char NoticeCaption[] = "お知らせ";
static const char SelfExtractingNotPossible[] =
    "この形式では自己解凍書庫を作成できないため、通常の書庫を作成しました";

CompressMode ModeFromPlaceSetting() {
    return Settings.BehaviourSettings.CompressPlaceMode != 0 ? CompressAutoPlace : CompressAskName;
}

static bool SameExtension(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        char x = (*a >= 'A' && *a <= 'Z') ? (char)(*a - 'A' + 'a') : *a;
        char y = (*b >= 'A' && *b <= 'Z') ? (char)(*b - 'A' + 'a') : *b;
        if (x != y) return false;
    }
    return *a == *b;
}

bool RepairArchiveExtension(char* name, size_t capacity, int formatId) {
    const char* extension = FormatExtension(formatId);
    const char* point = FindSingleByteChar(FileNamePart(name), '.', 1);
    if (point && SameExtension(point, extension)) return true;
    size_t length = strlen(name);
    if (AppendText(name, capacity, extension)) return true;
    name[length] = '\0';
    return false;
}

// Cuts a name at the last point of its file name part, unless nothing would
// be left of it (".profile" stays whole).
static void CutExtension(char* name) {
    char* part = FileNamePart(name);
    char* point = FindSingleByteChar(part, '.', 1);
    if (point && point != part) *point = '\0';
}

bool ProposeArchiveName(const char* sourceList, char* destination, size_t capacity) {
    if (capacity == 0) return false;
    destination[0] = '\0';
    const char* open = FindSingleByteChar(sourceList, '"', 0);
    if (!open) return false;
    const char* close = FindSingleByteChar(open + 1, '"', 0);
    if (!close) return false;
    size_t length = (size_t)(close - open - 1);
    if (length >= capacity) return false;
    memcpy(destination, open + 1, length);
    destination[length] = '\0';
    static const char folderSuffix[] = "\\*.*";
    const size_t suffixLength = sizeof folderSuffix - 1;
    if (length > suffixLength && strcmp(destination + length - suffixLength, folderSuffix) == 0)
        destination[length - suffixLength] = '\0';
    else
        CutExtension(destination);
    return true;
}

struct SavedCompressSettings {
    int8_t CompressFormat;
    ArchiveOptionsBlock ArchiveOptions;
};

static SavedCompressSettings SaveCompressSettings() {
    return {Settings.BehaviourSettings.CompressFormat, Settings.ArchiveOptions};
}

static void PutBackCompressSettings(const SavedCompressSettings& saved) {
    Settings.BehaviourSettings.CompressFormat = saved.CompressFormat;
    Settings.ArchiveOptions = saved.ArchiveOptions;
}

static void Warn(HWND window, const char* text) { MessageBoxA(window, text, WarningCaption, MB_OK | MB_ICONWARNING); }

// A folder name of the archive's tree becomes a folder below the WorkFolder:
// it must stay there whatever the archive's member names held.
static bool IsConfinedFolderPath(const char* path) {
    if (path[0] == '\\' || path[0] == '/') return false;
    const char* start = path;
    for (;;) {
        const char* end = FindSeparator(start, 0);
        size_t length = end ? (size_t)(end - start) : strlen(start);
        if (length == 0 || (length == 1 && start[0] == '.') || (length == 2 && start[0] == '.' && start[1] == '.'))
            return false;
        for (size_t i = 0; i < length; ++i) {
            if (i + 1 < length && CharLength(start + i) == 2) {
                ++i;
                continue;
            }
            if (start[i] == ':') return false;
        }
        if (!end) return true;
        start = end + 1;
    }
}

// Steps of adding: the WorkFolder is emptied, refilled with the old members
// when the format is rebuilt (CAB, TAR), then with the sources below the
// tree's selected folder. false when it cannot be done (nothing was changed
// outside the WorkFolder).
static bool PrepareAdding(HWND window, const char* sourceList, const char* sourceFolder) {
    Settings.BehaviourSettings.CompressFormat = CurrentArchive.FormatId;
    DeleteTree(WorkFolder);
    if (CurrentArchive.FormatId == FormatCab || CurrentArchive.FormatId == FormatTar) {
        MakeFolderPath(WorkFolder);
        if (!ExtractMembers(window, "*.*", 0, WorkFolder)) return false;
    }
    char subFolder[MAX_PATH] = "";
    HWND tree = ArchiveTreeView(window);
    if (tree && !TreeSelectionPath(tree, FileNamePart(CurrentArchive.ArchivePath), subFolder, sizeof subFolder)) {
        Warn(window, TreeFolderRefused);
        return false;
    }
    if (strcmp(subFolder, "----") == 0) subFolder[0] = '\0';
    if (subFolder[0] != '\0' && !IsConfinedFolderPath(subFolder)) {
        Warn(window, TreeFolderRefused);
        return false;
    }
    if (!SetCurrentDirectoryA(sourceFolder)) {
        Warn(window, SourceFolderMissing);
        return false;
    }
    CopyQuotedList(sourceList, WorkFolder, subFolder);
    return true;
}

// The folder of the automatic place, with its backslash; false when the
// setting names no usable folder (the dialog is asked instead).
static bool AutoPlaceFolder(const char* sourceFolder, char* folder, size_t capacity) {
    folder[0] = '\0';
    switch (Settings.BehaviourSettings.CompressPlaceMode) {
    case 1: GetSpecialFolderPath(folder, capacity, CSIDL_DESKTOP); break;
    case 2: CopyText(folder, capacity, sourceFolder); break;
    case 3:
        if (!CopyText(folder, capacity, Settings.DefaultCompressFolder)) return false;
        break;
    default: return false;
    }
    return folder[0] != '\0' && AddTrailingBackslash(folder, capacity);
}

// Steps 4 to 6: the proposal, the automatic place or the dialog, the refusal
// of some re-compressions and the extension. 1 named, 0 cancelled or refused.
// An automatic place that names nothing falls back to the dialog.
static int ChooseArchiveName(HWND window, const char* sourceList, const char* sourceFolder, CompressMode* mode,
                             char* name, size_t capacity) {
    char proposal[MAX_PATH] = "";
    const char* dialogFolder = sourceFolder;
    if (*mode == CompressRecompress) {
        CopyText(proposal, FileNamePart(CurrentArchive.ArchivePath));
        CutExtension(proposal);
        dialogFolder = CurrentArchive.ArchiveFolder;
    } else {
        ProposeArchiveName(sourceList, proposal, sizeof proposal);
    }
    const char* proposedPart = FileNamePart(proposal);

    bool named = false;
    if (*mode == CompressAutoPlace) {
        char folder[MAX_PATH];
        if (proposedPart[0] != '\0' && AutoPlaceFolder(sourceFolder, folder, sizeof folder)) {
            if (!CopyText(name, capacity, folder) || !AppendText(name, capacity, proposedPart)) {
                Warn(window, NameTooLong);
                return 0;
            }
            MakeFolderPath(name);
            named = true;
        } else {
            *mode = CompressAskName;
        }
    }
    if (!named) {
        char proposed[MAX_PATH];
        CopyText(proposed, dialogFolder);
        AddTrailingBackslash(proposed, sizeof proposed);
        if (!AppendText(proposed, proposedPart)) proposed[0] = '\0';
        if (!RunCompressDialog(window, proposed, name, capacity)) return 0;
    }

    int format = Settings.BehaviourSettings.CompressFormat;
    if (*mode == CompressRecompress && CapabilitiesOf(format).recompressUnsupported) {
        Warn(window, RecompressRefused);
        return 0;
    }
    if (format < 0 || format >= DriverCount || !DriverTable[format]) {
        Warn(window, NoFormatChosen);
        return 0;
    }
    if (!RepairArchiveExtension(name, capacity, format)) {
        Warn(window, NameTooLong);
        return 0;
    }
    return 1;
}

// Steps 2 to 10. `name` receives what was made (the program when a
// self-extracting one was made). 1 made, 0 cancelled or failed.
static int MakeArchive(HWND window, const char* sourceList, const char* sourceFolder, CompressMode mode,
                       const SavedCompressSettings& saved, char* name, size_t capacity) {
    char list[SourceListCapacity];
    if (!CopyText(list, sourceList)) {
        MessageBoxA(window, SourceListTooLong, ApologyCaption, MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    char folder[MAX_PATH];
    if (!CopyText(folder, sourceFolder) || !AddTrailingBackslash(folder, sizeof folder)) {
        Warn(window, NameTooLong);
        return 0;
    }

    bool adding = false;
    if (mode == CompressGivenName) {
        if (!CopyText(name, capacity, CurrentArchive.ArchivePath)) return 0;
    } else if ((mode == CompressAskName || mode == CompressAutoPlace) && CurrentArchive.IsOpen &&
               CapabilitiesOf(CurrentArchive.FormatId).add &&
               MessageBoxA(window, AddQuestion, QuestionCaption, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        if (!PrepareAdding(window, list, folder)) return 0;
        adding = true;
        CopyText(list, "*.*");
        CopyText(folder, WorkFolder);
        if (!CopyText(name, capacity, CurrentArchive.ArchivePath)) return 0;
    }

    if (!adding && mode != CompressGivenName) {
        for (;;) {
            if (!ChooseArchiveName(window, list, folder, &mode, name, capacity)) return 0;
            if (!FileExists(name)) break;
            if (MessageBoxA(window, OverwriteQuestion, name, MB_YESNO | MB_ICONQUESTION) == IDYES) break;
            // Back to the naming, now through the dialog, with the choices
            // made for this archive undone.
            PutBackCompressSettings(saved);
            if (mode == CompressAutoPlace) mode = CompressAskName;
        }
    }

    if (!SetCurrentDirectoryA(folder)) {
        Warn(window, SourceFolderMissing);
        return 0;
    }
    int format = Settings.BehaviourSettings.CompressFormat;
    ArchiveDriver* driver = (format >= 0 && format < DriverCount) ? DriverTable[format] : nullptr;
    if (!driver) {
        Warn(window, NoFormatChosen);
        return 0;
    }
    const FormatCapabilities caps = CapabilitiesOf(format);
    if (!caps.compress) {
        // A format chosen on the command line (or kept from another machine)
        // whose maker is missing: say so rather than fail in silence.
        if (caps.creatingComponent[0]) ReportMissingComponent(window, caps.creatingComponent);
        else Warn(window, FormatNeverCreated);
        return 0;
    }
    if (driver->Compress(name, list) != 0) return 0;

    if (Settings.BehaviourSettings.MakeSelfExtracting == 1 && !caps.makeSfx) {
        MessageBoxA(window, SelfExtractingNotPossible, NoticeCaption, MB_OK | MB_ICONINFORMATION);
    } else if (Settings.BehaviourSettings.MakeSelfExtracting == 1) {
        char nameFolder[MAX_PATH];
        CopyText(nameFolder, name);
        *FileNamePart(nameFolder) = '\0';
        if (driver->MakeSfx(name, nameFolder) != 0) return 0;  // The plain archive stays.
        char program[MAX_PATH];
        CopyText(program, name);
        size_t length = strlen(program);
        if (length >= 3) memcpy(program + length - 3, "exe", 3);
        // The plain archive goes only when the program is really there.
        if (FileExists(program)) {
            DeleteFileA(name);
            CopyText(name, capacity, program);
        }
    }
    return 1;
}

int CompressFiles(HWND window, const char* sourceList, const char* sourceFolder, CompressMode mode,
                  int openAfterwards) {
    BusyScope busy;
    const SavedCompressSettings saved = SaveCompressSettings();
    char name[MAX_PATH] = "";
    int made = MakeArchive(window, sourceList ? sourceList : "", sourceFolder ? sourceFolder : "", mode, saved, name,
                           sizeof name);
    PutBackCompressSettings(saved);
    if (!made) return 0;
    if (openAfterwards) {
        CloseArchive(window, 0);
        OpenArchive(window, name);
    }
    PlayEventSound(EventSoundFile(3));
    ForceForeground(window);
    return 1;
}

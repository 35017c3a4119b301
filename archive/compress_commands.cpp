// Compressing files chosen in the open dialog, a folder chosen in the folder
// browser, and the files dropped on the main window.
#include "archive/compress_commands.h"

#include <commdlg.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive/compress.h"
#include "archive/current_archive.h"
#include "archive/extract.h"
#include "common/file_utils.h"
#include "common/outside_names.h"
#include "common/path_utils.h"
#include "common/text.h"
#include "common/window_utils.h"
#include "settings/settings.h"

static const char ApologyCaption[] = "お詫び";
static const char ChooseFilesTitle[] = "圧縮するファイルはどれどれ？";
static const char TooManyChosen[] = "選択されたファイルが多すぎるため一度に圧縮できません\nファイルを減らしてください";
static const char DriveRefused[] = "ドライブ全体は圧縮できません\nフォルダを選んでください";
static const char DroppedElsewhere[] =
    "ドロップされたファイルが一つのフォルダにまとまっていないため圧縮できません\n同じフォルダのファイルだけをドロップしてください";
static const char DroppedNameRefused[] = "ドロップされたファイルの名前が長すぎるため処理できません";

static void Apologise(HWND window, const char* text) {
    MessageBoxA(window, text, ApologyCaption, MB_OK | MB_ICONINFORMATION);
}

void CompressChosenFiles(HWND window) {
    // The folder, its zero, and the quoted names.
    char chosen[MAX_PATH + SourceListCapacity];
    if (!OpenFilesDialog(window, ChooseFilesTitle, chosen, sizeof chosen, 1, 0, 1, 1)) {
        if (CommDlgExtendedError() == FNERR_BUFFERTOOSMALL) Apologise(window, TooManyChosen);
        return;
    }
    const char* names = chosen + strlen(chosen) + 1;
    CompressFiles(window, names, chosen, ModeFromPlaceSetting(), 1);
}

bool FolderSourceList(const char* chosen, char* parent, size_t parentCapacity, char* list, size_t listCapacity) {
    char folder[MAX_PATH];
    if (!CopyText(folder, chosen)) return false;
    size_t length = strlen(folder);
    // The last separator, found stepping over double-byte characters (a second
    // byte of 0x5C is not one).
    char* last = FindSeparator(folder, 1);
    if (last && last == folder + length - 1) *last = '\0';
    char* name = FileNamePart(folder);
    if (name == folder || name[0] == '\0' || FindSingleByteChar(name, ':', 0)) return false;
    if (!CopyText(list, listCapacity, "\"") || !AppendText(list, listCapacity, name) ||
        !AppendText(list, listCapacity, "\\*.*\""))
        return false;
    *name = '\0';  // The parent keeps its backslash.
    return CopyText(parent, parentCapacity, folder);
}

void CompressChosenFolder(HWND window) {
    char chosen[MAX_PATH], parent[MAX_PATH], list[MAX_PATH + 8];
    if (!BrowseForFolder(window, chosen, sizeof chosen, nullptr)) return;
    if (!FolderSourceList(chosen, parent, sizeof parent, list, sizeof list)) {
        Apologise(window, DriveRefused);
        return;
    }
    CompressFiles(window, list, parent, ModeFromPlaceSetting(), 1);
}

static bool IsFolder(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The dropped paths, read wide and converted without best fit (a name the
// code page cannot spell becomes its short name). *complete is false when a
// path is too long; *unspellable names a path that cannot be given at all.
static std::vector<std::string> DroppedPaths(HDROP files, bool* complete, std::wstring* unspellable) {
    std::vector<std::string> paths;
    *complete = true;
    unspellable->clear();
    UINT count = DragQueryFileW(files, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        wchar_t wide[MAX_PATH];
        UINT length = DragQueryFileW(files, i, nullptr, 0);
        if (length == 0 || length >= MAX_PATH || DragQueryFileW(files, i, wide, MAX_PATH) != length) {
            *complete = false;
            continue;
        }
        char path[MAX_PATH];
        OutsideName name = OutsidePathToAnsi(wide, path, sizeof path);
        if (name == OutsideName::Unspellable) {
            *unspellable = wide;
            return {};
        }
        if (name == OutsideName::TooLong) {
            *complete = false;
            continue;
        }
        paths.push_back(path);
    }
    return paths;
}

// The file list of the CurrentArchive while other archives are loaded one
// after the other for extraction: the views keep showing it, so the commands
// must keep working on it.
struct OpenArchiveSnapshot {
    CurrentArchiveRecord record;
    std::vector<ArchiveEntry> entries;
};

static void TakeSnapshot(OpenArchiveSnapshot* snapshot) {
    snapshot->record = CurrentArchive;
    int count = CurrentArchive.EntryCount > 0 ? CurrentArchive.EntryCount : 0;
    // One record more: a plug-in keeps its archive's name after the members.
    snapshot->entries.assign(EntryTable, EntryTable + count + 1);
}

static void RestoreSnapshot(const OpenArchiveSnapshot& snapshot) {
    CurrentArchive = snapshot.record;
    memcpy(EntryTable, snapshot.entries.data(), snapshot.entries.size() * sizeof(ArchiveEntry));
}

static void ExtractDroppedArchives(HWND window, const std::vector<std::string>& paths) {
    OpenArchiveSnapshot snapshot;
    TakeSnapshot(&snapshot);
    for (const std::string& path : paths) {
        if (IsFolder(path.c_str())) continue;
        if (LoadArchive(window, path.c_str())) ExtractMembers(window, "*.*", 1, nullptr);
    }
    RestoreSnapshot(snapshot);
}

// The name of a dropped file relative to the source folder, in double quotes
// ("name\*.*" for a folder); false when the file does not lie in that folder
// or below it, or the name cannot be quoted.
static bool QuotedRelativeName(const std::string& path, const std::string& sourceFolder, std::string* quoted) {
    if (path.size() <= sourceFolder.size()) return false;
    if (CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, path.c_str(), (int)sourceFolder.size(),
                       sourceFolder.c_str(), (int)sourceFolder.size()) != CSTR_EQUAL)
        return false;
    std::string relative = path.substr(sourceFolder.size());
    if (FindSingleByteChar(relative.c_str(), '"', 0) || FindSingleByteChar(relative.c_str(), ':', 0)) return false;
    if (IsFolder(path.c_str())) relative += "\\*.*";
    *quoted = "\"" + relative + "\"";
    return true;
}

void ProcessDroppedFiles(HWND window, HDROP files, const char* targetFolder) {
    bool complete;
    std::wstring unspellable;
    std::vector<std::string> paths = DroppedPaths(files, &complete, &unspellable);
    if (!unspellable.empty()) {
        // Acting on the best-fit spelling could open or extract another file.
        ShowUnspellableName(window, unspellable.c_str());
        return;
    }
    if (!complete) {
        Apologise(window, DroppedNameRefused);
        return;
    }
    if (paths.empty()) return;
    const bool onTree = targetFolder != nullptr;
    const int action = Settings.BehaviourSettings.DropAction;
    if (action == 1 && !onTree) {
        ExtractDroppedArchives(window, paths);
        return;
    }
    if (action == 0 && !onTree && paths.size() == 1 && !IsFolder(paths[0].c_str()) &&
        OpenArchive(window, paths[0].c_str()))
        return;

    char sourceFolder[MAX_PATH];
    CopyText(sourceFolder, paths[0].c_str());
    *FileNamePart(sourceFolder) = '\0';
    std::vector<std::string> names;
    for (const std::string& path : paths) {
        std::string quoted;
        if (!QuotedRelativeName(path, sourceFolder, &quoted)) {
            Apologise(window, DroppedElsewhere);
            return;
        }
        names.push_back(quoted);
    }

    if (action == 2) {
        for (const std::string& name : names)
            CompressFiles(window, name.c_str(), sourceFolder, ModeFromPlaceSetting(), names.size() == 1);
        return;
    }
    std::string list;
    for (const std::string& name : names) list += name + " ";
    CompressFiles(window, list.c_str(), sourceFolder, ModeFromPlaceSetting(), 1);
}

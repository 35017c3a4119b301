// Deleting members from the open archive: LZH through its own library, the
// other formats by rebuilding the archive from its extracted members without
// the confirmed ones, then putting the rebuilt archive in place safely.
#include "archive/archive_operations.h"

#include <cstring>

#include "archive/archive_views.h"
#include "archive/compress.h"
#include "archive/current_archive.h"
#include "archive/extract.h"
#include "archive/extract_commands.h"
#include "common/file_utils.h"
#include "common/main_window_state.h"
#include "common/path_utils.h"
#include "common/text.h"
#include "common/window_utils.h"
#include "drivers/archive_driver.h"
#include "drivers/format_capabilities.h"
#include "drivers/formats.h"
#include "settings/settings.h"

static const char WarningCaption[] = "警告";
static const char ApologyCaption[] = "お詫び";
static const char FormatRefused[] = "YZ1&GCA&NOA&777書庫のファイル削除は未対応";
static const char SelfExtractingRefused[] = "自己解凍書庫のファイル削除は現在未対応です";
static const char QuestionCaption[] = "質問";
// Asked once for the whole selection, before anything is extracted or deleted.
static const char DeleteQuestionFormat[] = "選択した%d個のファイルを書庫から削除しますか";
static const char ReplaceFailed[] =
    "ファイルを削除した書庫で元の書庫を置き換えられませんでした\n元の書庫はそのまま残っています";
static const char SelectionTooLong[] =
    "選択されたファイルが多すぎるため一度に削除できません\n選択を減らしてください";
static const char QuoteInName[] = "名前に「\"」を含むファイルは選んで削除できません";

// The extracted members wait in this folder of the WorkFolder, so that the
// rebuilt archive (made in the WorkFolder itself) is never one of its own
// sources and never meets a member of the same name.
static const char MembersFolderName[] = "_members_\\";

bool ReplaceArchiveFile(const char* archivePath, const char* replacement) {
    char folder[MAX_PATH];
    if (!CopyText(folder, archivePath)) return false;
    *FileNamePart(folder) = '\0';
    if (folder[0] == '\0') CopyText(folder, ".\\");
    // The copy lands beside the archive: a rename within one folder replaces
    // the old file in one step, and a copy that fails half-way (a full disk)
    // touches only the temporary file.
    char temporary[MAX_PATH];
    if (!GetTempFileNameA(folder, "pkl", 0, temporary)) return false;
    if (!CopyFileA(replacement, temporary, FALSE)) {
        DeleteFileA(temporary);
        return false;
    }
    if (!MoveFileExA(temporary, archivePath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temporary);
        return false;
    }
    return true;
}

// A member name that stays inside the folder it is taken relative to: no
// drive, no "..", no ':'; a leading separator is dropped (the extraction
// moves such members below the destination). false for anything else.
static bool RelativeMemberName(const char* member, char* relative, size_t capacity) {
    if (member[0] == '/' || member[0] == '\\') ++member;
    if (member[0] == '\0' || FindSingleByteChar(member, ':', 0)) return false;
    const char* part = member;
    for (;;) {
        const char* separator = FindSeparator(part, 0);
        size_t length = separator ? (size_t)(separator - part) : strlen(part);
        if (length == 2 && part[0] == '.' && part[1] == '.') return false;
        if (!separator) break;
        part = separator + 1;
    }
    return CopyText(relative, capacity, member);
}

// Deletes the extracted file of each quoted name of the list below
// `membersFolder`; names that would leave the folder are passed over.
static void RemoveListedMembers(const char* memberList, const char* membersFolder) {
    const char* cursor = memberList;
    for (;;) {
        const char* open = FindSingleByteChar(cursor, '"', 0);
        if (!open) break;
        const char* close = FindSingleByteChar(open + 1, '"', 0);
        if (!close) break;
        cursor = close + 1;
        char member[MAX_PATH * 2];
        size_t length = (size_t)(close - open - 1);
        if (length == 0 || length >= sizeof member) continue;
        memcpy(member, open + 1, length);
        member[length] = '\0';
        char relative[MAX_PATH], path[MAX_PATH];
        if (RelativeMemberName(member, relative, sizeof relative) && CopyText(path, membersFolder) &&
            AppendText(path, relative))
            DeleteFileA(path);
    }
}

// The rebuild of every format but LZH. 1 when the archive was replaced by
// one without the confirmed members.
static int RebuildWithoutMembers(HWND window, const char* memberList) {
    char membersFolder[MAX_PATH], rebuilt[MAX_PATH];
    if (!CopyText(membersFolder, WorkFolder) || !AppendText(membersFolder, MembersFolderName) ||
        !CopyText(rebuilt, WorkFolder) || !AppendText(rebuilt, FileNamePart(CurrentArchive.ArchivePath)))
        return 0;
    DeleteTree(WorkFolder);
    MakeFolderPath(membersFolder);
    if (!ExtractMembers(window, "*.*", 0, membersFolder)) {
        DeleteTree(WorkFolder);
        return 0;
    }
    SetCurrentDirectoryA(membersFolder);
    RemoveListedMembers(memberList, membersFolder);

    BehaviourSettingsBlock& behaviour = Settings.BehaviourSettings;
    const int8_t savedFormat = behaviour.CompressFormat;
    const uint8_t savedSelfExtracting = behaviour.MakeSelfExtracting;
    behaviour.CompressFormat = CurrentArchive.FormatId;
    behaviour.MakeSelfExtracting = 0;
    char archivePath[MAX_PATH];
    CopyText(archivePath, CurrentArchive.ArchivePath);
    CopyText(CurrentArchive.ArchivePath, rebuilt);
    int compressed = CompressFiles(window, "*.*", membersFolder, CompressGivenName, 0);
    CopyText(CurrentArchive.ArchivePath, archivePath);

    int replaced = 0;
    if (compressed && FileExists(rebuilt)) {
        if (ReplaceArchiveFile(archivePath, rebuilt)) {
            replaced = 1;
            OpenArchive(window, archivePath);
        } else {
            MessageBoxA(window, ReplaceFailed, WarningCaption, MB_OK | MB_ICONWARNING);
        }
    }
    behaviour.CompressFormat = savedFormat;
    behaviour.MakeSelfExtracting = savedSelfExtracting;
    DeleteTree(WorkFolder);
    return replaced;
}

// Whether the open archive's format can lose members here; says why not
// where the user is owed a word.
static bool DeletionRefused(HWND window) {
    int format = CurrentArchive.FormatId;
    if (format < 0 || format >= DriverCount || !DriverTable[format]) return true;  // A plug-in's archive.
    const FormatCapabilities caps = CapabilitiesOf(format);
    if (caps.deleteUnsupported) {
        MessageBoxA(window, FormatRefused, WarningCaption, MB_OK | MB_ICONWARNING);
        return true;
    }
    // Nothing can write the archive (ARJ, ISH and ACE are only read; ZIP or RAR without the
    // component that makes them): the command is greyed, and does nothing
    // before any question is asked.
    if (!caps.deleteMembers) return true;
    // The LZH library deletes from its self-extracting programs too; the
    // rebuild of the other formats would lose the program part.
    if (format != FormatLzh && CurrentArchive.IsSelfExtracting) {
        MessageBoxA(window, SelfExtractingRefused, ApologyCaption, MB_OK | MB_ICONINFORMATION);
        return true;
    }
    return false;
}

int DeleteFromArchive(HWND window, const char* memberList) {
    int format = CurrentArchive.FormatId;
    BusyScope busy;
    int done = 0;
    if (DeletionRefused(window)) {
        // Refused, with its message where one is due.
    } else if (format == FormatLzh) {
        DriverTable[format]->DeleteMembers(CurrentArchive.ArchivePath, memberList);
        ForceForeground(window);
        done = 1;
    } else {
        done = RebuildWithoutMembers(window, memberList);
        ForceForeground(window);
    }
    return done;
}

void DeleteSelectedMembers(HWND window) {
    HWND list = ArchiveListView(window);
    if (!CurrentArchive.IsOpen || !list) return;
    char members[MemberListCapacity];
    int rows = BuildSelectedMemberList(list, members, sizeof members);
    if (rows < 0) {
        MessageBoxA(window, rows == MemberListQuoteInName ? QuoteInName : SelectionTooLong, ApologyCaption,
                    MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (rows == 0) return;
    bool confirmed;
    {
        BusyScope busy;
        // There is no undo: one question for the whole selection, in every
        // format, after the refusals and before anything is touched.
        bool refused = DeletionRefused(window);
        char question[128];
        FormatText(question, sizeof question, DeleteQuestionFormat, rows);
        confirmed = !refused && MessageBoxA(window, question, QuestionCaption, MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    if (!confirmed || !DeleteFromArchive(window, members)) return;
    char archivePath[MAX_PATH];
    CopyText(archivePath, CurrentArchive.ArchivePath);
    if (!OpenArchive(window, archivePath)) CloseArchive(window, 0);
}

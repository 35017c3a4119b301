// The extraction commands: which members, then ExtractMembers with the place
// from the settings.
#include "archive/extract_commands.h"

#include <commctrl.h>

#include <cstring>

#include "archive/archive_views.h"
#include "archive/current_archive.h"
#include "archive/extract.h"
#include "common/path_utils.h"
#include "common/text.h"
#include "common/window_utils.h"
#include "drivers/formats.h"

static const char ApologyCaption[] = "お詫び";
static const char TreeFormatRefused[] = "YZ1&GCA&NOAは未対応です";
static const char SelectionTooLong[] =
    "選択されたファイルが多すぎるため一度に解凍できません\n選択を減らすか、すべて解凍してください";
static const char QuoteInName[] =
    "名前に「\"」を含むファイルは選んで解凍できません\nすべて解凍してください";

static bool HoldsQuote(const char* text) { return FindSingleByteChar(text, '"', 0) != nullptr; }

// Appends "\"" folder name "\" " whole, or nothing: 0, or why not.
static int AppendQuotedMember(char* list, size_t capacity, const char* folder, const char* name) {
    if (HoldsQuote(folder) || HoldsQuote(name)) return MemberListQuoteInName;
    size_t length = strlen(list);
    if (AppendText(list, capacity, "\"") && AppendText(list, capacity, folder) && AppendText(list, capacity, name) &&
        AppendText(list, capacity, "\" "))
        return 0;
    list[length] = '\0';
    return MemberListTooLong;
}

void ReportRefusedMemberList(HWND window, int reason) {
    MessageBoxA(window, reason == MemberListQuoteInName ? QuoteInName : SelectionTooLong, ApologyCaption,
                MB_OK | MB_ICONINFORMATION);
}

int BuildSelectedMemberList(HWND list, char* destination, size_t capacity) {
    if (capacity == 0) return MemberListTooLong;
    destination[0] = '\0';
    int rows = 0;
    for (int row = ListView_GetNextItem(list, -1, LVNI_SELECTED); row >= 0;
         row = ListView_GetNextItem(list, row, LVNI_SELECTED)) {
        char folder[520] = "", name[520] = "";
        ListView_GetItemText(list, row, 6, folder, sizeof folder);
        ListView_GetItemText(list, row, 0, name, sizeof name);
        int refused = AppendQuotedMember(destination, capacity, folder, name);
        if (refused) {
            destination[0] = '\0';
            return refused;
        }
        ++rows;
    }
    return rows;
}

int BuildFolderMemberList(const char* folderPath, char* destination, size_t capacity) {
    if (capacity == 0) return MemberListTooLong;
    destination[0] = '\0';
    if (folderPath[0] == '\0') return CopyText(destination, capacity, "*.*") ? 0 : MemberListTooLong;
    if (strcmp(folderPath, "----") == 0) {
        // The members at the top: the files whose names hold no separator
        // (a leading one aside).
        for (int i = 0; i < CurrentArchive.EntryCount; ++i) {
            const char* name = EntryTable[i].fileName;
            const char* rest = (name[0] == '/' || name[0] == '\\') ? name + 1 : name;
            if (rest[0] == '\0' || FindSeparator(rest, 0)) continue;
            int refused = AppendQuotedMember(destination, capacity, "", name);
            if (refused) {
                destination[0] = '\0';
                return refused;
            }
        }
        return 0;
    }
    int refused = AppendQuotedMember(destination, capacity, folderPath, "/*.*");
    if (refused) destination[0] = '\0';
    return refused;
}

void ExtractAllMembers(HWND window) { ExtractMembers(window, "*.*", 1, nullptr); }

void ExtractSelectedMembers(HWND window) {
    HWND list = ArchiveListView(window);
    if (!CurrentArchive.IsOpen || !list) return;
    char members[MemberListCapacity];
    int rows = BuildSelectedMemberList(list, members, sizeof members);
    if (rows < 0) {
        ReportRefusedMemberList(window, rows);
        return;
    }
    if (rows == 0) return;
    members[strlen(members) - 1] = '\0';  // The last blank goes.
    ExtractMembers(window, members, 1, nullptr);
}

void ExtractTreeFolder(HWND window) {
    HWND tree = ArchiveTreeView(window);
    if (!CurrentArchive.IsOpen || !tree) return;
    int format = CurrentArchive.FormatId;
    if (format == FormatYz1 || format == FormatGca || format == FormatNoa) {
        MessageBoxA(window, TreeFormatRefused, ApologyCaption, MB_OK);
        return;
    }
    char folder[520];  // A folder path of the archive, as long as a member name.
    char members[MemberListCapacity];
    int refused = TreeSelectionPath(tree, FileNamePart(CurrentArchive.ArchivePath), folder, sizeof folder)
                      ? BuildFolderMemberList(folder, members, sizeof members)
                      : MemberListTooLong;
    if (refused) {
        ReportRefusedMemberList(window, refused);
        return;
    }
    if (members[0] == '\0') return;  // "----" with no member at the top.
    ExtractMembers(window, members, 1, nullptr);
}

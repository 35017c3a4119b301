#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "archive/view_progress.h"
#include "drivers/archive_entry.h"

// The child windows of the main window that show the open archive.
HWND ArchiveListView(HWND window);
HWND ArchiveTreeView(HWND window);
HWND ArchiveStatusBar(HWND window);

// Builds every view of the loaded archive: the status bar, the caption, the type
// icons and names, the member list and the folder tree. With a dialog the loops
// report progress and stop when the user cancels. 1 built, 0 cancelled.
int BuildArchiveViews(HWND dialog, HWND window, HWND bar);

// The status bar: six parts; texts for parts 0 to 4 (part 5 stays empty).
struct StatusBarLayout {
    int rightEdges[6];
    char texts[5][64];
};
// `extension` is the format's extension (".lzh"); part 0 shows its letters.
void FormatStatusBar(const char* extension, bool selfExtracting, int fileCount, uint64_t totalSize,
                     uint32_t archiveSize, StatusBarLayout* layout);
// The edges are pixels of a 96-dpi screen; the status bar's font grows with the
// screen's resolution, so the first five edges grow with it (the last one only
// stands for the rest of the bar).
void ScaleStatusBarEdges(StatusBarLayout* layout, int dotsPerInch);
// Widens the first five parts where a text needs more room than its part has:
// `textWidths` are the texts' widths in the status bar's font, `padding` the
// room a part's borders and margins take. Each part keeps at least its width
// and the later edges move along; the last edge only stands for the rest.
void FitStatusBarEdges(StatusBarLayout* layout, const int textWidths[5], int padding);
// Sets the parts, at the edges scaled for the status bar's screen and widened
// to fit their texts in the status bar's font, and their texts.
void ShowStatusBarLayout(HWND statusBar, const StatusBarLayout& layout);

// Type icons and names: the extension of a member name part as the type tables
// keep it (".txt"), or false when the name has no point.
bool MemberTypeExtension(const char* namePart, char (&extension)[10]);
// The slot of a member's type: its extension (or "_notypes_") among the slots in
// use, or the first empty slot when it is not there.
int FindTypeSlot(const char* namePart);
// The same answer, looked up by extension in the tables BuildTypeTables made.
int MemberTypeSlot(const char* namePart);
// Gives every extension of the archive its slot and makes the image lists with
// the icons every archive shows; false when the user cancelled. A slot's own
// icons and type name are asked of the shell when first needed (FillTypeSlot).
bool BuildTypeTables(HWND window, const ViewProgress* progress);
void ReleaseTypeTables();
// Puts the slot's icons into the image lists and its type name into TypeNames,
// unless that has been done; slot 0 and slots out of range are left alone.
void FillTypeSlot(int slot);
// The type name of a slot (filled first), or "" when there is none.
const char* TypeNameOfSlot(int slot);
// Starts asking the shell for the icons of every archive (the folder, the file
// of no type) on a thread of its own; the first BuildTypeTables takes them.
// Without it BuildTypeTables asks itself.
void StartTypeIconPrefetch();
// Waits for that thread and destroys the icons it fetched.
void ReleaseTypeIconPrefetch();

// The nine column texts of one list row.
struct MemberColumns {
    char text[9][520];
};
void FormatMemberColumns(const ArchiveEntry& entry, int rowNumber, const char* typeName,
                         MemberColumns* columns);
// One of those texts (column 0 to 8), cut to `capacity`.
void FormatMemberColumn(const ArchiveEntry& entry, int rowNumber, const char* typeName, int column, char* text,
                        size_t capacity);
// The member list keeps no texts: each row holds its insertion number as item
// data, and the list asks its parent (LVN_GETDISPINFO) for the texts it needs.
// The parent window passes its list's notifications here first: true when
// this was such a request or one of the notes the list sends for each row as
// it fills or empties (answered, with the window procedure's `result`), false
// for any other notification.
bool HandleMemberListNotify(const NMHDR* header, LRESULT* result);
// The text of a row's column by the row's item data; false (and "") for a row
// that is not on show.
bool MemberRowText(LPARAM rowData, int column, char* text, size_t capacity);
// Lets go of the rows' records (the list must be emptied with them).
void ForgetMemberRows();
// How many rows the last fill made.
int MemberRowCount();
// For a list made with LVS_OWNERDATA, the insertion number of each place in
// the list (a sort reorders it); nullptr for a list that holds its items.
std::vector<int>* MemberRowOrder();
// Whether a member's folder part, without a leading slash and without its
// trailing separator, is exactly `filter`.
bool MemberInFolder(const char* fileName, const char* filter);

// While a build or a sort runs it dispatches messages, and a message may ask for
// another view change; the public view functions below then refuse (return
// false or do nothing) instead of pulling the rows out from under the running
// loop. The ...Rows/...Nodes forms are the steps of a build already running.

// Refills the list view from the EntryTable: all file members without a filter,
// or those in the folder `folderFilter` ("" for the top), then sorts them.
// false when cancelled or refused.
bool FillMemberList(HWND window, const char* folderFilter, HWND bar);
bool FillMemberRows(HWND window, const char* folderFilter, const ViewProgress* progress, int progressBase);
// The tree: the archive-name node, the "----" node, the folders below it.
bool BuildFolderTree(HWND window, HWND bar);
bool BuildFolderNodes(HWND window, const ViewProgress* progress, int progressBase);
// The list shows the folder of the selected tree node: all members for the
// archive-name node, the top-level members for "----", else that folder.
void ShowSelectedFolder(HWND window);

// Sorting: the column and kind of a sort command; -1 for a command that is not
// one of the nine sort orders.
int SortColumnOfCommand(uint32_t sortCommand, bool* numeric);
// The leading decimal number of a displayed text: blanks skipped, one sign
// skipped and ignored, digits up to the first other character.
int64_t LeadingNumber(const char* text);
// <0, 0 or >0 as text A sorts before, with or after text B.
int CompareColumnTexts(const char* a, const char* b, bool numeric);
// Sorts the list rows by the command's column, reversed when SortReverse is 1.
void SortMembers(HWND window, uint32_t sortCommand);
// The header's own sort mark on the column the order sorts by (up, or down
// when reversed), and on no other column.
void ShowSortMark(HWND list, uint32_t sortCommand, bool reverse);
void SortMemberRows(HWND window, uint32_t sortCommand);

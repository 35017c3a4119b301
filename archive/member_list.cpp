#include <windows.h>
#include <commctrl.h>

#include <cstring>

#include "archive/archive_views.h"
#include "archive/current_archive.h"
#include "common/path_utils.h"
#include "common/text.h"
#include "common/window_utils.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"

HWND ArchiveListView(HWND window) { return GetDlgItem(window, IDC_LIST_VIEW); }
HWND ArchiveTreeView(HWND window) { return GetDlgItem(window, IDC_TREE_VIEW); }
HWND ArchiveStatusBar(HWND window) { return GetDlgItem(window, IDC_STATUS_BAR); }

void FormatMemberColumns(const ArchiveEntry& entry, int rowNumber, const char* typeName,
                         MemberColumns* columns) {
    const char* namePart = FileNamePart(entry.fileName);
    CopyText(columns->text[0], namePart);
    // Sizes are unsigned 32-bit in the record; printed as such they stay right
    // for members of 2 GB and more.
    FormatText(columns->text[1], sizeof columns->text[1], "%lu", (unsigned long)entry.uncompressedSize);
    FormatText(columns->text[2], sizeof columns->text[2], "%lu", (unsigned long)entry.compressedSize);
    FormatText(columns->text[3], sizeof columns->text[3], "%d%%", entry.ratio / 10);
    char method[sizeof entry.method + 1];
    memcpy(method, entry.method, sizeof entry.method);  // A library may fill all eight bytes.
    method[sizeof entry.method] = '\0';
    CopyText(columns->text[4], method);
    FormatText(columns->text[5], sizeof columns->text[5], "%4d/%02d/%02d %02d:%02d:%02d",
               (entry.date >> 9) + 1980, (entry.date >> 5) & 15, entry.date & 31, entry.time >> 11,
               (entry.time >> 5) & 63, (entry.time & 31) * 2);
    size_t folderLength = (size_t)(namePart - entry.fileName);
    if (folderLength >= sizeof columns->text[6]) folderLength = sizeof columns->text[6] - 1;
    memcpy(columns->text[6], entry.fileName, folderLength);
    columns->text[6][folderLength] = '\0';
    CopyText(columns->text[7], typeName);
    FormatText(columns->text[8], sizeof columns->text[8], "%d", rowNumber + 1);
}

bool MemberInFolder(const char* fileName, const char* filter) {
    const char* folder = fileName;
    if (*folder == '/' || *folder == '\\') ++folder;
    const char* namePart = FileNamePart(folder);
    size_t length = (size_t)(namePart - folder);
    if (length > 0) --length;  // The folder part ends with its separator.
    return strlen(filter) == length && strncmp(folder, filter, length) == 0;
}

bool FillMemberRows(HWND window, const char* folderFilter, const ViewProgress* progress,
                                int progressBase) {
    HWND list = ArchiveListView(window);
    SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    // Drawing each of thousands of inserted rows would cost more than inserting them.
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    bool finished = true;
    int rows = 0;
    const int count = CurrentArchive.EntryCount;
    static MemberColumns columns;
    for (int i = 0; i < count; ++i) {
        if (!ViewProgressStep(progress, i * 30 / count + progressBase)) {
            finished = false;
            break;
        }
        const ArchiveEntry& entry = EntryTable[i];
        if (folderFilter && !MemberInFolder(entry.fileName, folderFilter)) continue;
        const char* namePart = FileNamePart(entry.fileName);
        if (*namePart == '\0') continue;  // A folder entry.
        int slot = FindTypeSlot(namePart);
        const char* typeName = CurrentArchive.TypeNames && slot < CurrentArchive.TypeSlotCount
                                   ? CurrentArchive.TypeNames[slot]
                                   : "";
        FormatMemberColumns(entry, rows, typeName, &columns);
        SetListItem(list, columns.text[0], rows, 0, slot);
        for (int column = 1; column < ColumnCount; ++column) SetListItem(list, columns.text[column], rows, column, -1);
        ++rows;
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    if (!finished) return false;
    SortMemberRows(window, Settings.ViewSettings.SortCommand);
    return true;
}

bool FillMemberList(HWND window, const char* folderFilter, HWND bar) {
    if (CurrentArchive.ViewsBusy) return false;
    CurrentArchive.ViewsBusy = 1;
    ViewProgress progress = {nullptr, bar};
    bool finished = FillMemberRows(window, folderFilter, &progress, 40);
    CurrentArchive.ViewsBusy = 0;
    return finished;
}

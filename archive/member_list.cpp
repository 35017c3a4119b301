#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <vector>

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

void FormatMemberColumn(const ArchiveEntry& entry, int rowNumber, const char* typeName, int column, char* text,
                        size_t capacity) {
    if (capacity == 0) return;
    text[0] = '\0';
    const char* namePart = FileNamePart(entry.fileName);
    switch (column) {
    case 0: CopyText(text, capacity, namePart); break;
    // Sizes are unsigned 32-bit in the record; printed as such they stay right
    // for members of 2 GB and more.
    case 1: FormatText(text, capacity, "%lu", (unsigned long)entry.uncompressedSize); break;
    case 2: FormatText(text, capacity, "%lu", (unsigned long)entry.compressedSize); break;
    case 3: FormatText(text, capacity, "%d%%", entry.ratio / 10); break;
    case 4: {
        char method[sizeof entry.method + 1];
        memcpy(method, entry.method, sizeof entry.method);  // A library may fill all eight bytes.
        method[sizeof entry.method] = '\0';
        CopyText(text, capacity, method);
        break;
    }
    case 5:
        FormatText(text, capacity, "%4d/%02d/%02d %02d:%02d:%02d", (entry.date >> 9) + 1980, (entry.date >> 5) & 15,
                   entry.date & 31, entry.time >> 11, (entry.time >> 5) & 63, (entry.time & 31) * 2);
        break;
    case 6: {
        size_t folderLength = (size_t)(namePart - entry.fileName);
        if (folderLength >= capacity) folderLength = capacity - 1;
        memcpy(text, entry.fileName, folderLength);
        text[folderLength] = '\0';
        break;
    }
    case 7: CopyText(text, capacity, typeName); break;
    case 8: FormatText(text, capacity, "%d", rowNumber + 1); break;
    }
}

void FormatMemberColumns(const ArchiveEntry& entry, int rowNumber, const char* typeName,
                         MemberColumns* columns) {
    for (int column = 0; column < ColumnCount; ++column)
        FormatMemberColumn(entry, rowNumber, typeName, column, columns->text[column], sizeof columns->text[column]);
}

bool MemberInFolder(const char* fileName, const char* filter) {
    const char* folder = fileName;
    if (*folder == '/' || *folder == '\\') ++folder;
    const char* namePart = FileNamePart(folder);
    size_t length = (size_t)(namePart - folder);
    if (length > 0) --length;  // The folder part ends with its separator.
    return strlen(filter) == length && strncmp(folder, filter, length) == 0;
}

// The rows on show, by their insertion number (the item data of a row): the
// member each one shows and its type slot. The list keeps no texts of its own;
// it asks for those it draws or is asked for, so a row costs no more than this
// record and the list's own item, however long the list.
struct MemberRow {
    int entry;
    int slot;
};
static std::vector<MemberRow> MemberRows;

void ForgetMemberRows() { std::vector<MemberRow>().swap(MemberRows); }

static const char* TypeNameOfSlot(int slot) {
    return CurrentArchive.TypeNames && slot >= 0 && slot < CurrentArchive.TypeSlotCount
               ? CurrentArchive.TypeNames[slot]
               : "";
}

bool MemberRowText(LPARAM rowData, int column, char* text, size_t capacity) {
    if (capacity == 0) return false;
    text[0] = '\0';
    if (rowData < 0 || (size_t)rowData >= MemberRows.size() || column < 0 || column >= ColumnCount) return false;
    const MemberRow& row = MemberRows[(size_t)rowData];
    if (row.entry < 0 || row.entry >= CurrentArchive.EntryCount) return false;
    FormatMemberColumn(EntryTable[row.entry], (int)rowData, TypeNameOfSlot(row.slot), column, text, capacity);
    return true;
}

bool HandleMemberListNotify(const NMHDR* header, LRESULT* result) {
    *result = 0;
    switch (header->code) {
    case LVN_GETDISPINFOA: {
        LVITEMA& item = ((NMLVDISPINFOA*)header)->item;
        if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0)
            MemberRowText(item.lParam, item.iSubItem, item.pszText, (size_t)item.cchTextMax);
        return true;
    }
    case LVN_GETDISPINFOW: {
        LVITEMW& item = ((NMLVDISPINFOW*)header)->item;
        if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
            char text[520];
            MemberRowText(item.lParam, item.iSubItem, text, sizeof text);
            if (MultiByteToWideChar(CP_ACP, 0, text, -1, item.pszText, item.cchTextMax) == 0)
                item.pszText[item.cchTextMax - 1] = L'\0';  // Cut: the conversion left no end.
        }
        return true;
    }
    // Emptying the list needs no word per row: with thousands of rows those
    // notes alone would keep the window busy for seconds.
    case LVN_DELETEALLITEMS: *result = TRUE; return true;
    case LVN_INSERTITEM:
    case LVN_DELETEITEM: return true;
    }
    return false;
}

bool FillMemberRows(HWND window, const char* folderFilter, const ViewProgress* progress,
                                int progressBase) {
    HWND list = ArchiveListView(window);
    SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    ForgetMemberRows();
    // Drawing each of thousands of inserted rows would cost more than inserting them.
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    bool finished = true;
    const int count = CurrentArchive.EntryCount;
    // Room for every member at once, so that the list does not grow row by row.
    SendMessageA(list, LVM_SETITEMCOUNT, (WPARAM)count, 0);
    MemberRows.reserve((size_t)count);
    for (int i = 0; i < count; ++i) {
        if (!ViewProgressStep(progress, i * 30 / count + progressBase)) {
            finished = false;
            break;
        }
        const ArchiveEntry& entry = EntryTable[i];
        if (folderFilter && !MemberInFolder(entry.fileName, folderFilter)) continue;
        const char* namePart = FileNamePart(entry.fileName);
        if (*namePart == '\0') continue;  // A folder entry.
        int rows = (int)MemberRows.size();
        MemberRows.push_back({i, MemberTypeSlot(namePart)});
        LVITEMA item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        item.iItem = rows;
        item.pszText = LPSTR_TEXTCALLBACKA;
        item.iImage = MemberRows.back().slot;
        item.lParam = rows;
        SendMessageA(list, LVM_INSERTITEMA, 0, (LPARAM)&item);
        // The other columns ask for their texts as well.
        item.mask = LVIF_TEXT;
        for (item.iSubItem = 1; item.iSubItem < ColumnCount; ++item.iSubItem)
            SendMessageA(list, LVM_SETITEMA, 0, (LPARAM)&item);
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    if (!finished) return false;
    // The rows went in in storage order: that order needs no sort.
    if (Settings.ViewSettings.SortCommand != IDM_SORT_STORAGE_ORDER || Settings.ViewSettings.SortReverse == 1)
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

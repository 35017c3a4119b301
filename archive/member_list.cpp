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

// The rows on show, by their insertion number: the member each one shows and
// its type slot. The list keeps no texts of its own; it asks for those it
// draws or is asked for. A list made with LVS_OWNERDATA keeps not even the
// rows: RowOrder gives the insertion number of each place in the list, and
// 32,767 rows cost as much as the visible ones. Any other list gets an item
// per row whose item data is its insertion number.
struct MemberRow {
    int entry;
    int slot;
};
static std::vector<MemberRow> MemberRows;
static std::vector<int> RowOrder;
static bool RowsOnDemand = false;

void ForgetMemberRows() {
    std::vector<MemberRow>().swap(MemberRows);
    std::vector<int>().swap(RowOrder);
}

static bool IsOwnerDataList(HWND list) { return (GetWindowLongPtrA(list, GWL_STYLE) & LVS_OWNERDATA) != 0; }

bool MemberRowText(LPARAM rowData, int column, char* text, size_t capacity) {
    if (capacity == 0) return false;
    text[0] = '\0';
    if (rowData < 0 || (size_t)rowData >= MemberRows.size() || column < 0 || column >= ColumnCount) return false;
    const MemberRow& row = MemberRows[(size_t)rowData];
    if (row.entry < 0 || row.entry >= CurrentArchive.EntryCount) return false;
    FormatMemberColumn(EntryTable[row.entry], (int)rowData, TypeNameOfSlot(row.slot), column, text, capacity);
    return true;
}

int MemberRowCount() { return (int)MemberRows.size(); }

std::vector<int>* MemberRowOrder() { return RowsOnDemand ? &RowOrder : nullptr; }

// The insertion number of the row a request is about: its place in the order
// for a list without items, else its item data.
static LPARAM RequestedRow(int place, LPARAM itemData) {
    if (!RowsOnDemand) return itemData;
    return place >= 0 && (size_t)place < RowOrder.size() ? RowOrder[(size_t)place] : -1;
}

// Every row asks for its image (so that its type's icons are fetched when it is
// first drawn); a list without items also asks for its data.
template <typename Item>
static void AnswerImageAndData(Item& item, LPARAM row) {
    if (item.mask & LVIF_IMAGE) {
        int slot = row >= 0 && (size_t)row < MemberRows.size() ? MemberRows[(size_t)row].slot : 0;
        FillTypeSlot(slot);
        item.iImage = slot;
    }
    if (RowsOnDemand && (item.mask & LVIF_PARAM)) item.lParam = row;  // Items keep their own data.
}

// The first place from `start` on (wrapping round with LVFI_WRAP) whose name
// is `name`, or begins with it for LVFI_PARTIAL, ignoring case; -1 when none.
static LRESULT FindRowByName(int start, UINT flags, const char* name) {
    if (!RowsOnDemand || !name || !(flags & (LVFI_STRING | LVFI_PARTIAL))) return -1;
    const int places = (int)RowOrder.size();
    if (places == 0) return -1;
    if (start < 0 || start >= places) start = 0;
    const int length = (int)strlen(name);
    const bool partial = (flags & LVFI_PARTIAL) != 0;
    char text[520];
    for (int step = 0; step < places; ++step) {
        int place = start + step;
        if (place >= places) {
            if (!(flags & LVFI_WRAP)) break;
            place -= places;
        }
        MemberRowText(RowOrder[(size_t)place], 0, text, sizeof text);
        if (partial && (int)strlen(text) < length) continue;  // Shorter than what was typed.
        const int compared = partial ? length : -1;
        if (CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, text, compared, name, compared) == CSTR_EQUAL)
            return place;
    }
    return -1;
}

bool HandleMemberListNotify(const NMHDR* header, LRESULT* result) {
    *result = 0;
    switch (header->code) {
    case LVN_GETDISPINFOA: {
        LVITEMA& item = ((NMLVDISPINFOA*)header)->item;
        LPARAM row = RequestedRow(item.iItem, item.lParam);
        if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0)
            MemberRowText(row, item.iSubItem, item.pszText, (size_t)item.cchTextMax);
        AnswerImageAndData(item, row);
        return true;
    }
    case LVN_GETDISPINFOW: {
        LVITEMW& item = ((NMLVDISPINFOW*)header)->item;
        LPARAM row = RequestedRow(item.iItem, item.lParam);
        if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
            char text[520];
            MemberRowText(row, item.iSubItem, text, sizeof text);
            if (MultiByteToWideChar(CP_ACP, 0, text, -1, item.pszText, item.cchTextMax) == 0)
                item.pszText[item.cchTextMax - 1] = L'\0';  // Cut: the conversion left no end.
        }
        AnswerImageAndData(item, row);
        return true;
    }
    // Typing a name's first letters in a list without items asks here.
    case LVN_ODFINDITEMA: {
        const NMLVFINDITEMA* find = (const NMLVFINDITEMA*)header;
        *result = FindRowByName(find->iStart, find->lvfi.flags, find->lvfi.psz);
        return true;
    }
    case LVN_ODFINDITEMW: {
        const NMLVFINDITEMW* find = (const NMLVFINDITEMW*)header;
        char name[520] = {};
        if (find->lvfi.psz &&
            WideCharToMultiByte(CP_ACP, 0, find->lvfi.psz, -1, name, sizeof name, nullptr, nullptr) == 0)
            name[0] = '\0';
        *result = find->lvfi.psz ? FindRowByName(find->iStart, find->lvfi.flags, name) : -1;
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
    RowsOnDemand = IsOwnerDataList(list);
    // Drawing each of thousands of inserted rows would cost more than inserting them.
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    bool finished = true;
    const int count = CurrentArchive.EntryCount;
    // Room for every member at once, so that the list does not grow row by row.
    if (!RowsOnDemand) SendMessageA(list, LVM_SETITEMCOUNT, (WPARAM)count, 0);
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
        if (RowsOnDemand) continue;
        LVITEMA item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        item.iItem = rows;
        item.pszText = LPSTR_TEXTCALLBACKA;
        item.iImage = I_IMAGECALLBACK;
        item.lParam = rows;
        SendMessageA(list, LVM_INSERTITEMA, 0, (LPARAM)&item);
        // The other columns ask for their texts as well.
        item.mask = LVIF_TEXT;
        for (item.iSubItem = 1; item.iSubItem < ColumnCount; ++item.iSubItem)
            SendMessageA(list, LVM_SETITEMA, 0, (LPARAM)&item);
    }
    if (RowsOnDemand) {
        RowOrder.resize(MemberRows.size());
        for (size_t row = 0; row < RowOrder.size(); ++row) RowOrder[row] = (int)row;
        SendMessageA(list, LVM_SETITEMCOUNT, (WPARAM)RowOrder.size(), 0);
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

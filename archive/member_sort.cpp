#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/archive_views.h"
#include "archive/current_archive.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"

int SortColumnOfCommand(uint32_t sortCommand, bool* numeric) {
    struct SortOrder {
        uint32_t command;
        int column;
        bool numeric;
    };
    static const SortOrder orders[] = {
        {IDM_SORT_NAME, 0, false},          {IDM_SORT_ORIGINAL_SIZE, 1, true}, {IDM_SORT_PACKED_SIZE, 2, true},
        {IDM_SORT_RATIO, 3, true},          {IDM_SORT_METHOD, 4, false},       {IDM_SORT_DATE, 5, false},
        {IDM_SORT_FOLDER, 6, false},        {IDM_SORT_TYPE, 7, false},         {IDM_SORT_STORAGE_ORDER, 8, true},
    };
    for (const SortOrder& order : orders) {
        if (order.command == sortCommand) {
            *numeric = order.numeric;
            return order.column;
        }
    }
    return -1;
}

int64_t LeadingNumber(const char* text) {
    while (*text == ' ') ++text;
    if (*text == '+' || *text == '-') ++text;
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + (*text - '0');
    return value;
}

int CompareColumnTexts(const char* a, const char* b, bool numeric) {
    if (numeric) {
        int64_t difference = LeadingNumber(a) - LeadingNumber(b);
        return difference < 0 ? -1 : difference > 0 ? 1 : 0;
    }
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a, -1, b, -1) - CSTR_EQUAL;
}

// The sort column's texts of every row, by the row's item data, read from the
// list view when the sort starts. The list view calls the comparison with item
// data only, and finding a row by its item data is a walk over all rows: with
// thousands of rows that walk, twice per comparison, would take minutes.
struct SortContext {
    std::vector<std::string> texts;
    std::vector<int64_t> numbers;
    bool numeric;
    bool reverse;
};

static int CALLBACK CompareMembers(LPARAM itemA, LPARAM itemB, LPARAM contextValue) {
    // Sorting a long list takes a while: the window keeps answering meanwhile.
    DispatchOnePendingMessage(nullptr);
    const SortContext* context = (const SortContext*)contextValue;
    int result;
    if (context->numeric) {
        int64_t a = context->numbers[(size_t)itemA], b = context->numbers[(size_t)itemB];
        result = a < b ? -1 : a > b ? 1 : 0;
    } else {
        result = CompareColumnTexts(context->texts[(size_t)itemA].c_str(), context->texts[(size_t)itemB].c_str(),
                                    false);
    }
    return context->reverse ? -result : result;
}

static void SortTexts(SortContext* context, int column, int rows) {
    context->texts.resize((size_t)rows);
    char text[520];
    for (int row = 0; row < rows; ++row) {
        MemberRowText(row, column, text, sizeof text);
        context->texts[(size_t)row] = text;
    }
}

// A list without items of its own (LVS_OWNERDATA) is sorted by reordering the
// places of its rows. That list marks selected and focused rows by place, so
// the marks move along with their rows.
static void SortRowOrder(HWND list, std::vector<int>* order, int column, SortContext* context) {
    const size_t places = order->size();
    if (places < 2) return;
    const int rows = MemberRowCount();
    SortTexts(context, column, rows);
    if (context->numeric) {
        context->numbers.resize((size_t)rows);
        for (int i = 0; i < rows; ++i)
            context->numbers[(size_t)i] = LeadingNumber(context->texts[(size_t)i].c_str());
    }
    std::vector<char> selected((size_t)rows, 0);
    size_t selectedCount = 0;
    for (int place = ListView_GetNextItem(list, -1, LVNI_SELECTED); place >= 0 && (size_t)place < places;
         place = ListView_GetNextItem(list, place, LVNI_SELECTED)) {
        selected[(size_t)(*order)[(size_t)place]] = 1;
        ++selectedCount;
    }
    int focusPlace = ListView_GetNextItem(list, -1, LVNI_FOCUSED);
    int focused = focusPlace >= 0 && (size_t)focusPlace < places ? (*order)[(size_t)focusPlace] : -1;

    ResetDispatchInterval();  // The first comparison already answers a waiting message.
    // Sorted apart and put in place at the end: a paint answered meanwhile
    // still finds every row once. Stable, so that equal texts keep their order.
    std::vector<int> sorted = *order;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [context](int a, int b) { return CompareMembers(a, b, (LPARAM)context) < 0; });
    order->swap(sorted);

    if (selectedCount > 0 || focused >= 0) {
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        if (selectedCount == places) ListView_SetItemState(list, -1, LVIS_SELECTED, LVIS_SELECTED);
        for (size_t place = 0; place < places; ++place) {
            int row = (*order)[place];
            UINT state = (selected[(size_t)row] && selectedCount != places ? LVIS_SELECTED : 0) |
                         (row == focused ? LVIS_FOCUSED : 0);
            if (state) ListView_SetItemState(list, (int)place, state, state);
        }
    }
    InvalidateRect(list, nullptr, FALSE);
}

void SortMemberRows(HWND window, uint32_t sortCommand) {
    SortContext context;
    int column = SortColumnOfCommand(sortCommand, &context.numeric);
    if (column < 0) return;
    HWND list = ArchiveListView(window);
    context.reverse = Settings.ViewSettings.SortReverse == 1;
    if (std::vector<int>* order = MemberRowOrder()) {
        SortRowOrder(list, order, column, &context);
        return;
    }
    int rows = (int)SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
    if (rows < 2) return;
    context.texts.resize((size_t)rows);
    std::vector<bool> seen((size_t)rows, false);
    char text[520];
    for (int row = 0; row < rows; ++row) {
        LVITEMA item = {};
        item.mask = LVIF_PARAM;
        item.iItem = row;
        if (!SendMessageA(list, LVM_GETITEMA, 0, (LPARAM)&item)) return;
        // Rows carry their insertion number; anything else is not a list this
        // code filled, and is left as it is.
        if (item.lParam < 0 || item.lParam >= rows || seen[(size_t)item.lParam]) return;
        seen[(size_t)item.lParam] = true;
        // The member list's texts are made from its rows' records, as the list
        // would ask for them; a list filled with texts of its own gives them.
        if (!MemberRowText(item.lParam, column, text, sizeof text)) {
            LVITEMA textItem = {};
            textItem.iSubItem = column;
            textItem.pszText = text;
            textItem.cchTextMax = sizeof text;
            text[0] = '\0';
            SendMessageA(list, LVM_GETITEMTEXTA, row, (LPARAM)&textItem);
        }
        context.texts[(size_t)item.lParam] = text;
    }
    ResetDispatchInterval();  // The first comparison already answers a waiting message.
    if (context.numeric) {
        context.numbers.resize((size_t)rows);
        for (int i = 0; i < rows; ++i) context.numbers[(size_t)i] = LeadingNumber(context.texts[(size_t)i].c_str());
    }
    SendMessageA(list, LVM_SORTITEMS, (WPARAM)&context, (LPARAM)CompareMembers);
}

void ShowSortMark(HWND list, uint32_t sortCommand, bool reverse) {
    HWND header = list ? (HWND)SendMessageA(list, LVM_GETHEADER, 0, 0) : nullptr;
    if (!header) return;
    bool numeric;
    int sorted = SortColumnOfCommand(sortCommand, &numeric);
    int columns = (int)SendMessageA(header, HDM_GETITEMCOUNT, 0, 0);
    for (int column = 0; column < columns; ++column) {
        HDITEMA item = {};
        item.mask = HDI_FORMAT;
        if (!SendMessageA(header, HDM_GETITEMA, column, (LPARAM)&item)) continue;
        int format = item.fmt & ~(HDF_SORTUP | HDF_SORTDOWN);
        if (column == sorted) format |= reverse ? HDF_SORTDOWN : HDF_SORTUP;
        if (format == item.fmt) continue;
        item.fmt = format;
        SendMessageA(header, HDM_SETITEMA, column, (LPARAM)&item);
    }
}

void SortMembers(HWND window, uint32_t sortCommand) {
    ShowSortMark(ArchiveListView(window), sortCommand, Settings.ViewSettings.SortReverse == 1);
    if (CurrentArchive.ViewsBusy) return;
    CurrentArchive.ViewsBusy = 1;
    SortMemberRows(window, sortCommand);
    CurrentArchive.ViewsBusy = 0;
}

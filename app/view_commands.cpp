// The View menu: tree, status bar, always on top, the list's view mode and
// sort order, and the list header's clicks.
#include "app/view_commands.h"

#include <commctrl.h>

#include "app/main_window.h"
#include "app/view_settings.h"
#include "archive/archive_views.h"
#include "archive/current_archive.h"
#include "common/shared_dialogs.h"
#include "common/text.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"

// The items of "ファイルの整頓" in menu order; item n sorts by list column n.
static const int SortCommands[ColumnCount] = {IDM_SORT_NAME,   IDM_SORT_ORIGINAL_SIZE, IDM_SORT_PACKED_SIZE,
                                              IDM_SORT_RATIO,  IDM_SORT_METHOD,        IDM_SORT_DATE,
                                              IDM_SORT_FOLDER, IDM_SORT_TYPE,          IDM_SORT_STORAGE_ORDER};
static const int ViewModeCommands[4] = {IDM_VIEW_LARGE_ICONS, IDM_VIEW_SMALL_ICONS, IDM_VIEW_LIST,
                                        IDM_VIEW_DETAILS};

static void CheckCommand(HWND window, int command, bool checked) {
    HMENU menu = GetMenu(window);
    if (menu) CheckMenuItem(menu, command, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

// One item of a group carries the check mark, the others none.
static void CheckOnly(HWND window, const int* commands, int count, int chosen) {
    for (int i = 0; i < count; ++i) CheckCommand(window, commands[i], commands[i] == chosen);
}

static void Invert(uint8_t* flag) { *flag = *flag == 1 ? 0 : 1; }

void ToggleTreeView(HWND window) {
    uint8_t& shown = Settings.ViewSettings.ShowTreeView;
    Invert(&shown);
    CheckCommand(window, IDM_SHOW_TREE_VIEW, shown == 1);
    int show = shown == 1 ? SW_SHOW : SW_HIDE;
    HWND tree = GetDlgItem(window, IDC_TREE_VIEW);
    ShowWindow(tree, show);
    ShowWindow(GetDlgItem(window, IDC_SPLITTER), show);
    RelayoutMainWindow(window);
    if (!CurrentArchive.IsOpen) return;
    if (shown != 1) {
        FillMemberList(window, nullptr, nullptr);  // Without the tree the list holds every member.
        return;
    }
    // The archive node shows every member; selecting it refills the list
    // through the selection notification, unless it is selected already.
    HTREEITEM root = TreeView_GetRoot(tree);
    if (root && TreeView_GetSelection(tree) == root)
        ShowSelectedFolder(window);
    else if (root)
        TreeView_SelectItem(tree, root);
}

void ToggleStatusBar(HWND window) {
    uint8_t& shown = Settings.ViewSettings.ShowStatusBar;
    Invert(&shown);
    CheckCommand(window, IDM_SHOW_STATUS_BAR, shown == 1);
    ShowWindow(GetDlgItem(window, IDC_STATUS_BAR), shown == 1 ? SW_SHOW : SW_HIDE);
    RelayoutMainWindow(window);
}

void ToggleAlwaysOnTop(HWND window) {
    uint8_t& onTop = Settings.ViewSettings.AlwaysOnTop;
    Invert(&onTop);
    CheckCommand(window, IDM_ALWAYS_ON_TOP, onTop == 1);
    SetWindowPos(window, onTop == 1 ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void SetListViewMode(HWND window, int command) {
    int mode = command - IDM_VIEW_LARGE_ICONS + 1;
    if (mode < 1 || mode > 4) return;
    Settings.ViewSettings.ListViewMode = (uint8_t)mode;
    HWND list = GetDlgItem(window, IDC_LIST_VIEW);
    // A list made without rows of its own stays so (the style cannot change later).
    LONG_PTR ownerData = GetWindowLongPtrA(list, GWL_STYLE) & LVS_OWNERDATA;
    SetWindowLongPtrA(list, GWL_STYLE, WS_CHILD | WS_VISIBLE | ownerData | ListViewModeStyle(mode));
    // The list takes a new style only with its frame recomputed.
    SetWindowPos(list, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    SendMessageA(list, LVM_ARRANGE, LVA_ALIGNLEFT, 0);
    RelayoutMainWindow(window);
    CheckOnly(window, ViewModeCommands, 4, command);
}

void SetSortOrder(HWND window, int command) {
    Settings.ViewSettings.SortCommand = (uint32_t)command;
    CheckOnly(window, SortCommands, ColumnCount, command);
    SortMembers(window, (uint32_t)command);
}

void ToggleSortReverse(HWND window) {
    Invert(&Settings.ViewSettings.SortReverse);
    CheckCommand(window, IDM_SORT_REVERSE, Settings.ViewSettings.SortReverse == 1);
    SortMembers(window, Settings.ViewSettings.SortCommand);
}

int SortCommandOfColumn(int column) { return column >= 0 && column < ColumnCount ? SortCommands[column] : 0; }

void SortByClickedColumn(HWND window, int column) {
    int command = SortCommandOfColumn(column);
    if (!command) return;
    Invert(&Settings.ViewSettings.SortReverse);
    CheckCommand(window, IDM_SORT_REVERSE, Settings.ViewSettings.SortReverse == 1);
    SetSortOrder(window, command);
}

void RenameColumnUnderCursor(HWND window, HWND header) {
    HDHITTESTINFO hit = {};
    GetCursorPos(&hit.pt);
    ScreenToClient(header, &hit.pt);
    int column = (int)SendMessageA(header, HDM_HITTEST, 0, (LPARAM)&hit);
    if (column < 0 || column >= ColumnCount || !(hit.flags & (HHT_ONHEADER | HHT_ONDIVIDER))) return;

    char answer[ColumnTitleCapacity];
    CopyText(answer, "変更する文字列を入力してください？");
    if (AskText(window, answer, Settings.ColumnTitles[column], sizeof answer, false) != 1) return;
    CopyText(Settings.ColumnTitles[column], answer);
    LVCOLUMNA title = {};
    title.mask = LVCF_TEXT;
    title.pszText = Settings.ColumnTitles[column];
    SendMessageA(GetDlgItem(window, IDC_LIST_VIEW), LVM_SETCOLUMNA, column, (LPARAM)&title);
}

// ---- Splitter ----------------------------------------------------------------

static int lastSplitterX = 0;  // The last x seen while the mouse is captured.

int ClampTreeWidth(int treeWidth, int clientWidth) {
    if (treeWidth > clientWidth - 3) treeWidth = clientWidth - 3;
    if (treeWidth <= 2) treeWidth = 3;
    return treeWidth;
}

// The splitter strip is the only client area the children leave uncovered, so
// every press that reaches the window is on it. y 0 is the line under the
// toolbar's edge and is left alone.
void SplitterButtonDown(HWND window, int x, int y) {
    if (y == 0) return;
    lastSplitterX = x;
    SetCapture(window);
}

void SplitterMouseMove(HWND window, int x, int y) {
    if (GetCapture() != window || y == 0) return;
    int dx = x - lastSplitterX;
    if (dx == 0) return;
    lastSplitterX = x;
    RECT client;
    GetClientRect(window, &client);
    Settings.ViewSettings.TreeWidth =
        (int16_t)ClampTreeWidth(Settings.ViewSettings.TreeWidth + dx, client.right);
    RelayoutMainWindow(window);
}

void SplitterButtonUp(HWND window) {
    if (GetCapture() == window) ReleaseCapture();
}

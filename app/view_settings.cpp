// The main window's children made from the view and colour settings, the View
// menu's check marks, and what the window gives back when it closes.
#include "app/view_settings.h"

#include <commctrl.h>

#include "app/main_window.h"
#include "archive/archive_views.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "ui/toolbar_window.h"

static const UINT ListViewModeStyles[4] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
static const int ListViewModeCommands[4] = {IDM_VIEW_LARGE_ICONS, IDM_VIEW_SMALL_ICONS, IDM_VIEW_LIST,
                                            IDM_VIEW_DETAILS};
// Sizes, ratio and storage number are right-aligned.
static const bool ColumnRightAligned[ColumnCount] = {false, true, true, true, false, false, false, false, true};

static int KnownListViewMode(int listViewMode) { return listViewMode >= 1 && listViewMode <= 4 ? listViewMode : 4; }

DWORD ListViewModeStyle(int listViewMode) { return ListViewModeStyles[KnownListViewMode(listViewMode) - 1]; }

int ListViewModeCommand(int listViewMode) { return ListViewModeCommands[KnownListViewMode(listViewMode) - 1]; }

static HWND CreateChild(HWND parent, DWORD exStyle, const char* className, DWORD style, int id) {
    return CreateWindowExA(exStyle, className, "", WS_CHILD | style, 0, 0, 0, 0, parent, (HMENU)(INT_PTR)id,
                           (HINSTANCE)GetWindowLongPtrA(parent, GWLP_HINSTANCE), nullptr);
}

// The header sends its right click to its own parent, the list view, and the
// list view keeps it to itself; the main window renames the column under the
// cursor on it, so the list passes it on to the main window, once.
static WNDPROC ListViewClassProc = nullptr;

static LRESULT CALLBACK MemberListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY) {
        const NMHDR* notify = (const NMHDR*)lParam;
        if (notify->code == (UINT)NM_RCLICK && notify->hwndFrom == ListView_GetHeader(list))
            return SendMessageA(GetParent(list), WM_NOTIFY, wParam, lParam);
    }
    return CallWindowProcA(ListViewClassProc, list, message, wParam, lParam);
}

static void CreateMemberList(HWND mainWindow) {
    const ViewSettingsBlock& view = Settings.ViewSettings;
    const ColourSettingsBlock& colours = Settings.ColourSettings;
    // The list holds no rows of its own: it asks the window for what it shows,
    // so that an archive of 32,767 members opens and closes as fast as a small one.
    HWND list = CreateChild(mainWindow, 0, WC_LISTVIEWA,
                            WS_VISIBLE | LVS_OWNERDATA | ListViewModeStyle(view.ListViewMode), IDC_LIST_VIEW);
    ListViewClassProc = (WNDPROC)SetWindowLongPtrA(list, GWLP_WNDPROC, (LONG_PTR)MemberListProc);
    DWORD extended = (DWORD)SendMessageA(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, extended | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    SendMessageA(list, LVM_SETBKCOLOR, 0, colours.ListBackColour);
    SendMessageA(list, LVM_SETTEXTCOLOR, 0, colours.ListTextColour);
    SendMessageA(list, LVM_SETTEXTBKCOLOR, 0, colours.ListBackColour);

    for (int i = 0; i < ColumnCount; ++i) {
        LVCOLUMNA column = {};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = ColumnRightAligned[i] ? LVCFMT_RIGHT : LVCFMT_LEFT;
        column.cx = view.ColumnWidths[i];
        column.pszText = Settings.ColumnTitles[i];
        column.iSubItem = i;
        SendMessageA(list, LVM_INSERTCOLUMNA, i, (LPARAM)&column);
    }
    if (IsColumnPermutation(view.ColumnOrder)) {
        int order[ColumnCount];
        for (int i = 0; i < ColumnCount; ++i) order[i] = -1;
        // ColumnOrder holds each column's display position; the list view wants
        // the columns listed by position.
        for (int i = 0; i < ColumnCount; ++i) order[view.ColumnOrder[i]] = i;
        SendMessageA(list, LVM_SETCOLUMNORDERARRAY, ColumnCount, (LPARAM)order);
    }
    ShowSortMark(list, view.SortCommand, view.SortReverse == 1);
}

static void CreateFolderTree(HWND mainWindow) {
    const ColourSettingsBlock& colours = Settings.ColourSettings;
    DWORD visible = Settings.ViewSettings.ShowTreeView == 1 ? WS_VISIBLE : 0;
    HWND tree = CreateChild(mainWindow, WS_EX_CLIENTEDGE, WC_TREEVIEWA,
                            visible | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, IDC_TREE_VIEW);
    SendMessageA(tree, TVM_SETBKCOLOR, 0, colours.TreeBackColour);
    SendMessageA(tree, TVM_SETTEXTCOLOR, 0, colours.TreeTextColour);
    SendMessageA(tree, TVM_SETINSERTMARKCOLOR, 0, colours.TreeBackColour);
}

void CreateChildWindows(HWND mainWindow) {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    const ViewSettingsBlock& view = Settings.ViewSettings;

    CreateChild(mainWindow, 0, "STATIC", WS_VISIBLE | SS_GRAYFRAME, IDC_TOOLBAR_LINE);
    // Statics let the mouse through to the main window, whose class cursor is
    // the sizing arrow: that is what makes the splitter strip draggable.
    CreateChild(mainWindow, 0, "STATIC", (view.ShowTreeView == 1 ? WS_VISIBLE : 0) | SS_GRAYRECT, IDC_SPLITTER);
    CreateMemberList(mainWindow);
    CreateFolderTree(mainWindow);
    CreateChild(mainWindow, 0, STATUSCLASSNAMEA, (view.ShowStatusBar == 1 ? WS_VISIBLE : 0) | SBARS_SIZEGRIP,
                IDC_STATUS_BAR);
    CreateToolbar(mainWindow);
}

static void CheckCommand(HMENU menu, int command, bool checked) {
    CheckMenuItem(menu, command, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void ApplyMenuChecks() {
    HMENU menu = GetMenu(MainWindow);
    const ViewSettingsBlock& view = Settings.ViewSettings;
    CheckCommand(menu, IDM_SHOW_TREE_VIEW, view.ShowTreeView == 1);
    CheckCommand(menu, IDM_SHOW_TOOLBAR, view.ShowToolbar == 1);
    CheckCommand(menu, IDM_FLAT_TOOLBAR, view.FlatToolbar == 1);
    CheckCommand(menu, IDM_TOOLBAR_TEXT, view.ToolbarText == 1);
    CheckCommand(menu, IDM_SHOW_STATUS_BAR, view.ShowStatusBar == 1);
    CheckCommand(menu, IDM_ALWAYS_ON_TOP, view.AlwaysOnTop == 1);
    CheckCommand(menu, ListViewModeCommand(view.ListViewMode), true);
    CheckCommand(menu, (int)view.SortCommand, true);
    CheckCommand(menu, IDM_SORT_REVERSE, view.SortReverse == 1);
    // The flat style belongs to a visible toolbar.
    EnableMenuItem(menu, IDM_FLAT_TOOLBAR, MF_BYCOMMAND | (view.ShowToolbar == 1 ? MF_ENABLED : MF_GRAYED));
}

void TakeBackViewSettings(HWND mainWindow) {
    HWND list = GetDlgItem(mainWindow, IDC_LIST_VIEW);
    ViewSettingsBlock& view = Settings.ViewSettings;
    if (list && (GetWindowLongPtrA(list, GWL_STYLE) & 1)) {
        for (int i = 0; i < ColumnCount; ++i) {
            LVCOLUMNA column = {};
            column.mask = LVCF_WIDTH | LVCF_ORDER;
            if (!SendMessageA(list, LVM_GETCOLUMNA, i, (LPARAM)&column)) continue;
            view.ColumnWidths[i] = (int16_t)column.cx;
            view.ColumnOrder[i] = (uint8_t)column.iOrder;
        }
    }
    Settings.WindowPlacement.MainWindowMaximized = IsZoomed(mainWindow) ? 1 : 0;
    Settings.WindowPlacement.MainWindowMinimized = IsIconic(mainWindow) ? 1 : 0;
}

// Where the main window's children go: toolbar on top, a 1-pixel line under it,
// the folder tree, the 3-pixel splitter and the member list side by side, the
// status bar at the bottom.
#include <windows.h>
#include <commctrl.h>

#include "app/main_window.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"

static const int SplitterWidth = 3;

static int WindowHeight(HWND window) {
    RECT rect;
    if (!window || !GetWindowRect(window, &rect)) return 0;
    return rect.bottom - rect.top;
}

static void Place(HWND child, int x, int y, int width, int height) {
    if (child) MoveWindow(child, x, y, width, height, TRUE);
}

void LayoutMainWindow(HWND window, int width, int height) {
    const ViewSettingsBlock& view = Settings.ViewSettings;
    HWND toolbar = GetDlgItem(window, IDC_TOOLBAR);
    HWND statusBar = GetDlgItem(window, IDC_STATUS_BAR);
    LPARAM size = MAKELPARAM(width, height);

    // The toolbar and the status bar place themselves on WM_SIZE.
    int top = 0;
    if (view.ShowToolbar == 1 && toolbar) {
        SendMessageA(toolbar, WM_SIZE, SIZE_RESTORED, size);
        top = WindowHeight(toolbar);
    }
    int bottom = 0;
    if (view.ShowStatusBar == 1 && statusBar) {
        SendMessageA(statusBar, WM_SIZE, SIZE_RESTORED, size);
        bottom = WindowHeight(statusBar);
    }
    Place(GetDlgItem(window, IDC_TOOLBAR_LINE), 0, top, width, 1);

    HWND list = GetDlgItem(window, IDC_LIST_VIEW);
    int paneHeight = height - top - bottom - 1;
    if (view.ShowTreeView == 1) {
        int treeWidth = view.TreeWidth;
        Place(GetDlgItem(window, IDC_TREE_VIEW), 0, top + 1, treeWidth, paneHeight);
        Place(GetDlgItem(window, IDC_SPLITTER), treeWidth, top + 1, SplitterWidth, paneHeight);
        Place(list, treeWidth + SplitterWidth, top + 1, width - treeWidth - SplitterWidth, paneHeight);
    } else {
        Place(list, 0, top + 1, width, paneHeight);
    }
    if (list) SendMessageA(list, LVM_ARRANGE, LVA_ALIGNLEFT, 0);
}

// A child that only moves keeps the pixels it had, and the parts it uncovers
// belong to no child: after a view change or a splitter move every child is
// laid out at once and the whole window, children included, is drawn anew.
// The two posted WM_SIZE messages follow for children that place themselves
// on WM_SIZE only once their new style is in force.
void RelayoutMainWindow(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    LayoutMainWindow(window, client.right, client.bottom);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    PostMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right - 1, client.bottom));
    PostMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
}

// The main window as a user sees it: no stale pixels after a layout change,
// status-bar texts that fit their parts, the folder tree's top in view after
// opening, and a right click that acts on the node clicked.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "app/main_window.h"
#include "archive/current_archive.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "tests/app/archive_fixture.h"
#include "tests/support/layout_check.h"
#include "tests/support/message_pump.h"
#include "tests/support/pakelo/pakelo_session.h"
#include "tests/support/program_runner.h"
#include "tests/support/test_paths.h"

namespace {

const COLORREF Marker = RGB(255, 0, 255);

// Paints the marker over the whole client area, children included, as stale
// pixels would stand there; gives how many sampled screen points still show it
// after `change` and a pause for the repainting.
template <typename Change>
int MarkerPointsAfter(HWND window, Change change) {
    RECT client;
    GetClientRect(window, &client);
    HDC dc = GetDCEx(window, nullptr, DCX_CACHE);  // No clipping of the children.
    HBRUSH brush = CreateSolidBrush(Marker);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    ReleaseDC(window, dc);
    GdiFlush();
    change();
    PumpMessages(300);
    HDC screen = GetDC(nullptr);
    int seen = 0;
    for (int y = 4; y < client.bottom; y += 12) {
        for (int x = 4; x < client.right; x += 12) {
            POINT point = {x, y};
            ClientToScreen(window, &point);
            if (GetPixel(screen, point.x, point.y) == Marker) ++seen;
        }
    }
    ReleaseDC(nullptr, screen);
    return seen;
}

void Command(HWND window, int command) { SendMessageA(window, WM_COMMAND, command, 0); }

std::vector<std::string> StatusTexts(HWND statusBar) {
    std::vector<std::string> texts;
    int parts = (int)SendMessageA(statusBar, SB_GETPARTS, 0, 0);
    for (int part = 0; part < parts; ++part) {
        char text[256] = {};
        SendMessageA(statusBar, SB_GETTEXTA, part, (LPARAM)text);
        texts.push_back(text);
    }
    return texts;
}

// An LZH archive with `folders` folders of one file each, made by jlha, in a
// program folder with the LZH library.
std::string FolderWithManyFolders(const std::string& name, int folders) {
    std::string folder = MakeProgramFolder(name, {"unlha32.dll"});
    std::string source = UnixPath(folder) + "src";
    EXPECT_EQ(RunUnixCommand("set -e; mkdir -p '" + source + "'; cd '" + source + "'; for i in $(seq 1 " +
                             std::to_string(folders) +
                             "); do mkdir -p d$i; printf $i > d$i/f.txt; done; "
                             "jlha a ../many.lzh d* >/dev/null 2>&1"),
              0);
    return folder;
}

HTREEITEM NodeWithText(HWND tree, HTREEITEM node, const std::string& text) {
    for (; node; node = TreeView_GetNextSibling(tree, node)) {
        char buffer[MAX_PATH] = {};
        TVITEMA item = {};
        item.mask = TVIF_TEXT;
        item.hItem = node;
        item.pszText = buffer;
        item.cchTextMax = sizeof buffer;
        SendMessageA(tree, TVM_GETITEMA, 0, (LPARAM)&item);
        if (text == buffer) return node;
        HTREEITEM found = NodeWithText(tree, TreeView_GetChild(tree, node), text);
        if (found) return found;
    }
    return nullptr;
}

void CALLBACK CloseMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    EndMenu();
}

}  // namespace

TEST(MainWindowLook, EveryLayoutChangeRepaintsWhatMoved) {
    KeepCurrentFolder keep;
    PakeloSession pakelo;
    ASSERT_EQ(pakelo.Start(FolderWithArchive("look_repaint")), StartupContinues);
    HWND window = pakelo.window();
    OpenQuietly(window, std::string(ProgramFolder) + "data.lzh");
    SetForegroundWindow(window);
    PumpMessages(200);
    const struct {
        const char* name;
        int command;
    } rows[] = {
        {"large icons", IDM_VIEW_LARGE_ICONS}, {"small icons", IDM_VIEW_SMALL_ICONS},
        {"list", IDM_VIEW_LIST},               {"details", IDM_VIEW_DETAILS},
        {"toolbar hidden", IDM_SHOW_TOOLBAR},  {"toolbar shown", IDM_SHOW_TOOLBAR},
        {"status bar hidden", IDM_SHOW_STATUS_BAR}, {"status bar shown", IDM_SHOW_STATUS_BAR},
    };
    for (const auto& row : rows)
        EXPECT_EQ(MarkerPointsAfter(window, [&] { Command(window, row.command); }), 0) << row.name;

    RECT splitter;
    GetWindowRect(GetDlgItem(window, IDC_SPLITTER), &splitter);
    MapWindowPoints(nullptr, window, (POINT*)&splitter, 2);
    int x = splitter.left + 1, y = splitter.top + 20;
    EXPECT_EQ(MarkerPointsAfter(window,
                                [&] {
                                    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
                                    SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 40, y));
                                    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(x + 40, y));
                                }),
              0)
        << "splitter dragged";
    SaveWindowPicture(window, PictureFolder() + "main_window.bmp");
    EXPECT_EQ(pakelo.Close(), 1);
}

TEST(MainWindowLook, StatusTextsFitTheirPartsInTheStatusBarsFont) {
    KeepCurrentFolder keep;
    PakeloSession pakelo;
    ASSERT_EQ(pakelo.Start(FolderWithArchive("look_status")), StartupContinues);
    HWND window = pakelo.window();
    OpenQuietly(window, std::string(ProgramFolder) + "data.lzh");
    HWND statusBar = GetDlgItem(window, IDC_STATUS_BAR);
    std::vector<std::string> texts = StatusTexts(statusBar);
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[1].find("ファイル数:"), 0u) << texts[1];
    HDC dc = GetDC(statusBar);
    HFONT font = (HFONT)SendMessageA(statusBar, WM_GETFONT, 0, 0);
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    HFONT systemFont = font ? nullptr : CreateFontIndirectA(&metrics.lfStatusFont);
    HGDIOBJ old = SelectObject(dc, font ? font : systemFont);
    for (int part = 0; part < 5; ++part) {
        RECT rect = {};
        SendMessageA(statusBar, SB_GETRECT, part, (LPARAM)&rect);
        SIZE size = {};
        GetTextExtentPoint32A(dc, texts[(size_t)part].c_str(), (int)texts[(size_t)part].size(), &size);
        EXPECT_GE(rect.right - rect.left, size.cx + 4) << "part " << part << " clips its text";
    }
    SelectObject(dc, old);
    if (systemFont) DeleteObject(systemFont);
    ReleaseDC(statusBar, dc);
    EXPECT_EQ(pakelo.Close(), 1);
}

TEST(MainWindowLook, OpeningShowsTheTreesTopWithTheArchiveNodeSelected) {
    KeepCurrentFolder keep;
    PakeloSession pakelo;
    ASSERT_EQ(pakelo.Start(FolderWithManyFolders("look_tree_top", 80)), StartupContinues);
    HWND window = pakelo.window();
    OpenQuietly(window, std::string(ProgramFolder) + "many.lzh");
    HWND tree = GetDlgItem(window, IDC_TREE_VIEW);
    HTREEITEM root = TreeView_GetRoot(tree);
    ASSERT_TRUE(root);
    EXPECT_GT((int)TreeView_GetCount(tree), (int)TreeView_GetVisibleCount(tree)) << "the tree needs scrolling";
    EXPECT_EQ(TreeView_GetSelection(tree), root);
    EXPECT_EQ(TreeView_GetFirstVisible(tree), root);
    EXPECT_EQ(pakelo.Close(), 1);
}

TEST(MainWindowLook, TreeRightClickActsOnTheNodeUnderThePointer) {
    KeepCurrentFolder keep;
    PakeloSession pakelo;
    ASSERT_EQ(pakelo.Start(FolderWithArchive("look_tree_click")), StartupContinues);
    HWND window = pakelo.window();
    OpenQuietly(window, std::string(ProgramFolder) + "data.lzh");
    HWND tree = GetDlgItem(window, IDC_TREE_VIEW);
    HTREEITEM docs = NodeWithText(tree, TreeView_GetRoot(tree), "docs");
    ASSERT_TRUE(docs);
    TreeView_SelectItem(tree, TreeView_GetRoot(tree));
    RECT rect = {};
    *(HTREEITEM*)&rect = docs;
    ASSERT_TRUE(SendMessageA(tree, TVM_GETITEMRECT, TRUE, (LPARAM)&rect));
    POINT point = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ClientToScreen(tree, &point);
    SetCursorPos(point.x, point.y);
    // The tree's pop-up opens at the pointer; a timer closes it again.
    SetTimer(nullptr, 0, 300, CloseMenu);
    NMHDR click = {tree, IDC_TREE_VIEW, (UINT)NM_RCLICK};
    SendMessageA(window, WM_NOTIFY, IDC_TREE_VIEW, (LPARAM)&click);
    EXPECT_EQ(TreeView_GetSelection(tree), docs) << "the clicked node is the one the pop-up acts on";
    HWND list = GetDlgItem(window, IDC_LIST_VIEW);
    EXPECT_TRUE(WaitFor([&] { return ListView_GetItemCount(list) == 1; }, 5000)) << "the list shows the clicked folder";
    EXPECT_EQ(pakelo.Close(), 1);
}

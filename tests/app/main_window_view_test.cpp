// The View menu, the splitter and the list header, driven inside the test program.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/view_commands.h"
#include "archive/current_archive.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "tests/app/archive_fixture.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/message_pump.h"
#include "tests/support/pakelo/pakelo_session.h"
#include "tests/support/platform.h"
#include "tests/support/program_runner.h"
#include "tests/support/remote_controls.h"
#include "tests/support/test_paths.h"

static RECT ChildRect(HWND window, int id) {
    RECT rect = {};
    GetWindowRect(GetDlgItem(window, id), &rect);
    MapWindowPoints(nullptr, window, (POINT*)&rect, 2);
    return rect;
}

static bool Checked(HWND window, int command) {
    return (GetMenuState(GetMenu(window), command, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

static int ClientWidth(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    return client.right;
}

static void Command(HWND window, int command) {
    SendMessageA(window, WM_COMMAND, command, 0);
    PumpMessages(50);  // The relayout arrives as posted size messages.
}

// The header's sort marks, one letter per column: U up, D down, - none.
static std::string SortMarks(HWND window) {
    HWND header = ListView_GetHeader(GetDlgItem(window, IDC_LIST_VIEW));
    std::string marks;
    for (int column = 0; column < Header_GetItemCount(header); ++column) {
        HDITEMA item = {};
        item.mask = HDI_FORMAT;
        SendMessageA(header, HDM_GETITEMA, column, (LPARAM)&item);
        marks += (item.fmt & HDF_SORTUP) ? 'U' : (item.fmt & HDF_SORTDOWN) ? 'D' : '-';
    }
    return marks;
}

static std::vector<std::string> ListColumn(HWND window, int column) {
    std::vector<std::string> texts;
    for (const auto& row : ListViewRows(GetDlgItem(window, IDC_LIST_VIEW), 9)) texts.push_back(row[(size_t)column]);
    return texts;
}

TEST(MainWindowSplitter, DragStopsThreePixelsFromEitherEdge) {
    PakeloSession pakelo;
    ASSERT_EQ(pakelo.Start(MakeScratchFolder("splitter")), StartupContinues);
    HWND window = pakelo.window();
    PumpMessages(50);
    int start = Settings.ViewSettings.TreeWidth;
    int y = ChildRect(window, IDC_SPLITTER).top + 10;
    int width = ClientWidth(window);

    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(start + 1, y));
    EXPECT_EQ(GetCapture(), window);
    SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(start + 21, 0));  // y 0 is ignored.
    EXPECT_EQ(Settings.ViewSettings.TreeWidth, start);
    SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(start + 21, y));
    EXPECT_EQ(Settings.ViewSettings.TreeWidth, start + 20);
    SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((WORD)(short)-2000, y));
    EXPECT_EQ(Settings.ViewSettings.TreeWidth, 3) << "far left";
    EXPECT_TRUE(WaitFor([&] { return ChildRect(window, IDC_TREE_VIEW).right == 3; }, 5000)) << "relaid out";
    EXPECT_EQ(ChildRect(window, IDC_LIST_VIEW).left, 6);
    SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5000, y));
    EXPECT_EQ(Settings.ViewSettings.TreeWidth, width - 3) << "far right";
    EXPECT_TRUE(WaitFor([&] { return ChildRect(window, IDC_SPLITTER).left == width - 3; }, 5000)) << "relaid out";
    EXPECT_EQ(ChildRect(window, IDC_SPLITTER).right, width);

    BusyState = 1;
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(5000, y));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(BusyState, 0) << "a button release frees the window";
    SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(100, y));
    EXPECT_EQ(Settings.ViewSettings.TreeWidth, width - 3) << "moves after the release change nothing";

    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 0));
    EXPECT_EQ(GetCapture(), nullptr) << "a press at y 0 starts no drag";
    EXPECT_EQ(pakelo.Close(), 1);
}

TEST(MainWindowView, TogglesHideAndShowTheChildrenAndRelayout) {
    PakeloSession pakelo;
    ASSERT_EQ(pakelo.Start(MakeScratchFolder("view_toggles")), StartupContinues);
    HWND window = pakelo.window();
    PumpMessages(50);
    HWND list = GetDlgItem(window, IDC_LIST_VIEW);
    RECT client;
    GetClientRect(window, &client);
    const struct {
        const char* name;
        int command;
        int child;
    } toggles[] = {{"tree", IDM_SHOW_TREE_VIEW, IDC_TREE_VIEW},
                   {"toolbar", IDM_SHOW_TOOLBAR, IDC_TOOLBAR},
                   {"status bar", IDM_SHOW_STATUS_BAR, IDC_STATUS_BAR}};
    for (const auto& toggle : toggles) {
        RECT before = ChildRect(window, IDC_LIST_VIEW);
        HWND child = GetDlgItem(window, toggle.child);
        ASSERT_TRUE(IsWindowVisible(child)) << toggle.name;
        Command(window, toggle.command);
        EXPECT_FALSE(IsWindowVisible(child)) << toggle.name;
        EXPECT_FALSE(Checked(window, toggle.command)) << toggle.name;
        RECT hidden = ChildRect(window, IDC_LIST_VIEW);
        EXPECT_TRUE(EqualRect(&before, &hidden) == FALSE) << toggle.name << ": the list takes the room";
        Command(window, toggle.command);
        EXPECT_TRUE(IsWindowVisible(child)) << toggle.name;
        EXPECT_TRUE(Checked(window, toggle.command)) << toggle.name;
        RECT shown = ChildRect(window, IDC_LIST_VIEW);
        EXPECT_TRUE(EqualRect(&before, &shown)) << toggle.name << ": back where it was";
    }
    // Everything hidden: the list fills the client area under the line.
    for (const auto& toggle : toggles) Command(window, toggle.command);
    RECT all = ChildRect(window, IDC_LIST_VIEW);
    EXPECT_EQ(all.left, 0);
    EXPECT_EQ(all.top, 1);
    EXPECT_EQ(all.right, client.right);
    EXPECT_EQ(all.bottom, client.bottom);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, IDC_SPLITTER)));
    EXPECT_TRUE(IsWindowVisible(list));

    Command(window, IDM_ALWAYS_ON_TOP);
    // Wine keeps the topmost state with the X window and not in the extended style.
    if (!RunningUnderWine()) {
        EXPECT_TRUE(GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    }
    EXPECT_EQ(Settings.ViewSettings.AlwaysOnTop, 1);
    EXPECT_TRUE(Checked(window, IDM_ALWAYS_ON_TOP));
    Command(window, IDM_ALWAYS_ON_TOP);
    EXPECT_FALSE(GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(Settings.ViewSettings.AlwaysOnTop, 0);
    EXPECT_FALSE(Checked(window, IDM_ALWAYS_ON_TOP));
    EXPECT_EQ(pakelo.Close(), 1);
}

TEST(MainWindowView, ViewModesSetTheListStyleAndMoveTheOnlyCheckMark) {
    PakeloSession pakelo;
    ASSERT_EQ(pakelo.Start(MakeScratchFolder("view_modes")), StartupContinues);
    HWND window = pakelo.window();
    HWND list = GetDlgItem(window, IDC_LIST_VIEW);
    const struct {
        int command;
        DWORD view;
    } modes[] = {{IDM_VIEW_LARGE_ICONS, LVS_ICON}, {IDM_VIEW_LIST, LVS_LIST}, {IDM_VIEW_SMALL_ICONS, LVS_SMALLICON},
                 {IDM_VIEW_DETAILS, LVS_REPORT}};
    for (const auto& mode : modes) {
        Command(window, mode.command);
        // The list view adds its own scroll bars; the list keeps asking for
        // its rows (LVS_OWNERDATA) in every view.
        EXPECT_EQ((DWORD)GetWindowLongPtrA(list, GWL_STYLE) & ~(DWORD)(WS_HSCROLL | WS_VSCROLL),
                  (DWORD)(WS_CHILD | WS_VISIBLE | LVS_OWNERDATA | mode.view))
            << "command " << mode.command;
        EXPECT_EQ(Settings.ViewSettings.ListViewMode, mode.command - IDM_VIEW_LARGE_ICONS + 1);
        for (int other = IDM_VIEW_LARGE_ICONS; other <= IDM_VIEW_DETAILS; ++other)
            EXPECT_EQ(Checked(window, other), other == mode.command) << "command " << mode.command << " item " << other;
    }
    EXPECT_EQ(pakelo.Close(), 1);
}

TEST(MainWindowView, HidingTheTreeWithAnArchiveOpenListsEveryMember) {
    KeepCurrentFolder keep;
    PakeloSession pakelo;
    ASSERT_EQ(pakelo.Start(FolderWithArchive("tree_toggle_open")), StartupContinues);
    HWND window = pakelo.window();
    OpenQuietly(window, std::string(ProgramFolder) + "data.lzh");
    HWND tree = GetDlgItem(window, IDC_TREE_VIEW);
    // The "----" node lists only the top-level members.
    TreeView_SelectItem(tree, TreeView_GetNextSibling(tree, TreeView_GetRoot(tree)));
    EXPECT_TRUE(WaitFor([&] { return ListColumn(window, 0).size() == 2; }, 5000)) << "top level: big.bin and a.txt";
    Command(window, IDM_SHOW_TREE_VIEW);
    EXPECT_EQ(ListColumn(window, 0).size(), 3u) << "tree hidden: every member";
    Command(window, IDM_SHOW_TREE_VIEW);
    EXPECT_EQ(TreeView_GetSelection(tree), TreeView_GetRoot(tree));
    EXPECT_EQ(ListColumn(window, 0).size(), 3u) << "tree shown: the archive node is selected";
    EXPECT_EQ(pakelo.Close(), 1);
}

TEST(MainWindowView, HeaderClickSortsByTheColumnAndReversesAtEveryClick) {
    KeepCurrentFolder keep;
    PakeloSession pakelo;
    ASSERT_EQ(pakelo.Start(FolderWithArchive("header_click")), StartupContinues);
    HWND window = pakelo.window();
    OpenQuietly(window, std::string(ProgramFolder) + "data.lzh");
    ASSERT_EQ(Settings.ViewSettings.SortReverse, 0);
    HWND list = GetDlgItem(window, IDC_LIST_VIEW);
    auto click = [&](int column) {
        NMLISTVIEW notify = {};
        notify.hdr.hwndFrom = list;
        notify.hdr.idFrom = IDC_LIST_VIEW;
        notify.hdr.code = LVN_COLUMNCLICK;
        notify.iItem = -1;
        notify.iSubItem = column;
        SendMessageA(window, WM_NOTIFY, IDC_LIST_VIEW, (LPARAM)&notify);
        PumpMessages(20);
    };
    const std::vector<std::string> ascending = {"a.txt", "big.bin", "c.txt"};
    const std::vector<std::string> bySize = {"c.txt", "a.txt", "big.bin"};  // Compressed size.
    click(2);
    EXPECT_EQ(Settings.ViewSettings.SortCommand, (uint32_t)IDM_SORT_PACKED_SIZE);
    EXPECT_EQ(Settings.ViewSettings.SortReverse, 1);
    EXPECT_EQ(ListColumn(window, 0), std::vector<std::string>(bySize.rbegin(), bySize.rend())) << "first click";
    EXPECT_EQ(SortMarks(window), "--D------");
    EXPECT_TRUE(Checked(window, IDM_SORT_PACKED_SIZE));
    EXPECT_TRUE(Checked(window, IDM_SORT_REVERSE));
    EXPECT_FALSE(Checked(window, IDM_SORT_STORAGE_ORDER));
    click(2);
    EXPECT_EQ(ListColumn(window, 0), bySize) << "second click";
    EXPECT_EQ(SortMarks(window), "--U------");
    EXPECT_FALSE(Checked(window, IDM_SORT_REVERSE));
    click(0);
    EXPECT_EQ(ListColumn(window, 0), std::vector<std::string>(ascending.rbegin(), ascending.rend()))
        << "a new column reverses too";
    EXPECT_EQ(SortMarks(window), "D--------");
    for (int command : {IDM_SORT_NAME, IDM_SORT_PACKED_SIZE, IDM_SORT_STORAGE_ORDER})
        EXPECT_EQ(Checked(window, command), command == IDM_SORT_NAME) << "item " << command;

    // The menu's sort items and reverse go through the same sorting.
    Command(window, IDM_SORT_REVERSE);
    EXPECT_EQ(ListColumn(window, 0), ascending) << "reverse item";
    EXPECT_EQ(SortMarks(window), "U--------");
    Command(window, IDM_SORT_ORIGINAL_SIZE);
    EXPECT_EQ(ListColumn(window, 0), bySize) << "original size item";
    EXPECT_EQ(SortMarks(window), "-U-------");
    for (int command : {IDM_SORT_NAME, IDM_SORT_ORIGINAL_SIZE})
        EXPECT_EQ(Checked(window, command), command == IDM_SORT_ORIGINAL_SIZE) << "item " << command;
    EXPECT_EQ(pakelo.Close(), 1);
}

TEST(MainWindowView, RenamedColumnKeepsItsTitleAfterARestart) {
    std::string folder = MakeScratchFolder("rename_column");
    const std::string renamed = "拡張子の種類";
    {
        PakeloSession pakelo;
        ASSERT_EQ(pakelo.Start(folder), StartupContinues);
        HWND window = pakelo.window();
        PumpMessages(50);
        HWND list = GetDlgItem(window, IDC_LIST_VIEW);
        HWND header = ListView_GetHeader(list);
        // Narrow columns bring "種類" into the visible part of the header.
        for (int i = 0; i < 7; ++i) SendMessageA(list, LVM_SETCOLUMNWIDTH, i, 20);
        RECT column;
        ASSERT_TRUE(Header_GetItemRect(header, 7, &column));  // "種類"
        POINT point = {(column.left + column.right) / 2, (column.top + column.bottom) / 2};
        ClientToScreen(header, &point);
        SetCursorPos(point.x, point.y);

        DialogRobot robot;
        std::string initial;
        robot.Handle(
            [&](HWND dialog) {
                char text[200] = {};
                GetDlgItemTextA(dialog, IDC_SHARED_EDIT, text, sizeof text);
                initial = text;
                SetDlgItemTextA(dialog, IDC_SHARED_EDIT, renamed.c_str());
                return IDOK;
            },
            "変更する文字列を入力してください？");
        NMHDR notify = {header, (UINT_PTR)GetDlgCtrlID(header), (UINT)NM_RCLICK};
        SendMessageA(window, WM_NOTIFY, notify.idFrom, (LPARAM)&notify);
        EXPECT_EQ(robot.Pending(), 0u);
        EXPECT_EQ(initial, "種類");
        EXPECT_EQ(ListViewColumnTitles(list)[7], renamed) << "renamed at once";
        EXPECT_EQ(ListViewColumnTitles(list)[6], "ファイルパス") << "its neighbour unchanged";
        EXPECT_EQ(pakelo.Close(), 1);
    }
    PakeloSession pakelo;
    ASSERT_EQ(pakelo.Start(folder), StartupContinues);
    EXPECT_EQ(ListViewColumnTitles(GetDlgItem(pakelo.window(), IDC_LIST_VIEW))[7], renamed) << "after a restart";
    EXPECT_EQ(pakelo.Close(), 1);
}

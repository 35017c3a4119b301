// Start-up, the main window and shutdown run inside the test program.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "app/main_window.h"
#include "app/startup.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/key_table.h"
#include "settings/settings.h"
#include "settings/toolbar_layout.h"
#include "tests/app/expected_menus.h"
#include "tests/app/settings_file_bytes.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/menu_dump.h"
#include "tests/support/message_pump.h"
#include "tests/support/pakelo/pakelo_session.h"
#include "tests/support/program_runner.h"
#include "tests/support/remote_controls.h"
#include "tests/support/test_paths.h"
#include "tests/support/platform.h"

static const char* const DefaultColumnTitles[9] = {"ファイル名", "圧縮前", "圧縮後", "圧縮率", "圧縮形式",
                                                   "日付/時間", "ファイルパス", "種類", "番号"};

static std::string Replace(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "expected text lacks: " << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// A program folder whose config\Pakelo.cfg holds these bytes.
static std::string FolderWithSettings(const std::string& name, const std::string& settingsBytes) {
    std::string folder = MakeScratchFolder(name);
    CreateDirectoryA((folder + "config").c_str(), nullptr);
    EXPECT_TRUE(WriteWholeFile(folder + "config\\Pakelo.cfg", settingsBytes));
    return folder;
}

static RECT ChildRect(HWND window, int id) {
    RECT rect = {};
    HWND child = GetDlgItem(window, id);
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, window, (POINT*)&rect, 2);
    return rect;
}

static std::string Describe(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
}

TEST(MainWindow, FirstStartOpensTheDefaultWindowAndSavesTheDefaults) {
    std::string folder = MakeScratchFolder("first_start_in_process");
    PakeloSession pakelo;
    ASSERT_EQ(pakelo.Start(folder), StartupContinues);
    HWND window = pakelo.window();
    ASSERT_TRUE(window);

    DWORD attributes = GetFileAttributesA((folder + "config").c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(GlobalFindAtomA("tmp\\"), WorkFolderAtom);
    EXPECT_EQ(std::string(WorkFolder), folder + "tmp\\");

    RECT rect;
    GetWindowRect(window, &rect);
    EXPECT_EQ(Describe(rect), "0,0 480x300");
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(WindowTextOf(window), "Pakelo");
    char className[32] = {};
    GetClassNameA(window, className, sizeof className);
    EXPECT_STREQ(className, "Pakelo");
    EXPECT_EQ(GetClassLongPtrA(window, GCL_STYLE), (ULONG_PTR)(CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(GetClassLongPtrA(window, GCLP_HBRBACKGROUND), 0u);
    EXPECT_EQ((HCURSOR)GetClassLongPtrA(window, GCLP_HCURSOR), LoadCursor(nullptr, IDC_SIZEWE));
    EXPECT_TRUE(GetClassLongPtrA(window, GCLP_HICON));
    EXPECT_EQ(GetWindowLongPtrA(window, GWL_STYLE) & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);

    // Start-up has emptied the placeholders and set the View menu's checks.
    std::string menuBar = ExpectedMainMenuResource;
    menuBar = Replace(menuBar, "  popup \"履歴\"\n    separator\n", "  popup \"履歴\"\n");
    // No plug-ins: the plug-in pop-up holds only the separator and the information item.
    menuBar = Replace(menuBar, "  popup \"プラグイン起動\"\n    separator\n",
                      "  popup \"プラグイン起動\"\n    separator\n    206 \"導入されているプラグインの情報表示\"\n");
    const struct {
        int command;
        const char* text;
    } checkedItems[] = {{IDM_SHOW_TREE_VIEW, "ツリービューを表示"},
                        {IDM_SHOW_TOOLBAR, "ツールバーを表示"},
                        {IDM_FLAT_TOOLBAR, " フラットツールバーを使用"},
                        {IDM_SHOW_STATUS_BAR, "ステータスバーを表示"},
                        {IDM_VIEW_DETAILS, "詳細"},
                        {IDM_SORT_STORAGE_ORDER, "書庫の格納順"}};
    for (const auto& checked : checkedItems) {
        std::string item = std::to_string(checked.command) + " \"" + checked.text + "\"";
        menuBar = Replace(menuBar, item + "\n", item + " checked\n");
    }
    EXPECT_EQ(DescribeMenu(GetMenu(window)), menuBar);
    EXPECT_EQ(DescribeMenu(ContextMenus),
              Replace(ExpectedContextMenuResource, "  popup \"送る\"\n    separator\n", "  popup \"送る\"\n"));

    HWND list = GetDlgItem(window, IDC_LIST_VIEW);
    ASSERT_TRUE(list);
    EXPECT_EQ(GetWindowLongPtrA(list, GWL_STYLE) & LVS_TYPEMASK, LVS_REPORT);
    DWORD extended = (DWORD)SendMessageA(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
    EXPECT_EQ(extended & (LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP),
              (DWORD)(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP));
    std::vector<ListViewColumn> columns = ListViewColumns(list);
    ASSERT_EQ(columns.size(), 9u);
    const int widths[9] = {130, 80, 80, 50, 60, 100, 80, 80, 40};
    const bool right[9] = {false, true, true, true, false, false, false, false, true};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(columns[i].title, DefaultColumnTitles[i]) << "column " << i;
        EXPECT_EQ(columns[i].width, widths[i]) << "column " << i;
        EXPECT_EQ(columns[i].order, i) << "column " << i;
        EXPECT_EQ(columns[i].format, right[i] ? LVCFMT_RIGHT : LVCFMT_LEFT) << "column " << i;
    }
    HWND tree = GetDlgItem(window, IDC_TREE_VIEW);
    ASSERT_TRUE(tree);
    EXPECT_EQ(GetWindowLongPtrA(tree, GWL_STYLE) & (TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT),
              TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT);
    EXPECT_TRUE(GetWindowLongPtrA(tree, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    EXPECT_TRUE(GetDlgItem(window, IDC_STATUS_BAR));
    HWND toolbar = GetDlgItem(window, IDC_TOOLBAR);
    ASSERT_TRUE(toolbar);
    // Without "Pakelo.tob" the toolbar is the whole table; with no archive open
    // a button is greyed as its menu item is.
    std::vector<int> tableCommands;
    for (const TBBUTTON& button : ToolbarButtonTable) tableCommands.push_back(button.idCommand);
    EXPECT_EQ(ToolbarCommands(toolbar), tableCommands);
    EXPECT_TRUE(GetWindowLongPtrA(toolbar, GWL_STYLE) & TBSTYLE_FLAT);
    HMENU menu = GetMenu(window);
    for (int command : tableCommands) {
        if (command == 0) continue;
        bool greyed = (GetMenuState(menu, command, MF_BYCOMMAND) & MF_GRAYED) != 0;
        EXPECT_EQ(SendMessageA(toolbar, TB_ISBUTTONENABLED, command, 0) != 0, !greyed) << "button " << command;
    }

    EXPECT_EQ(pakelo.Close(), 1);
    EXPECT_EQ(GlobalFindAtomA("tmp\\"), 0);
    EXPECT_EQ(GetFileAttributesA((folder + "tmp").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(IsWindow(window));
    std::string saved;
    ASSERT_TRUE(ReadWholeFile(folder + "config\\Pakelo.cfg", &saved));
    EXPECT_EQ(saved.size(), 224u);
    EXPECT_EQ(saved, DefaultSettingsFileBytes());
}

TEST(MainWindow, LaysOutTheChildrenAsTheViewSettingsSay) {
    struct Case {
        const char* name;
        uint8_t showTreeView, showToolbar, showStatusBar;
        int16_t treeWidth;
    };
    const Case cases[] = {
        {"everything shown", 1, 1, 1, 100},
        {"tree hidden", 0, 1, 1, 100},
        {"toolbar and status bar hidden", 1, 0, 0, 150},
    };
    for (const Case& c : cases) {
        std::string bytes = DefaultSettingsFileBytes();
        bytes[21 + 30] = (char)c.showTreeView;
        bytes[21 + 31] = (char)c.showToolbar;
        bytes[21 + 34] = (char)c.showStatusBar;
        PutLittleEndian(&bytes, 21 + 28, (uint16_t)c.treeWidth, 2);
        PakeloSession pakelo;
        ASSERT_EQ(pakelo.Start(FolderWithSettings("layout", bytes)), StartupContinues) << c.name;
        HWND window = pakelo.window();
        PumpMessages(50);
        RECT client;
        GetClientRect(window, &client);
        int width = client.right, height = client.bottom;
        HWND toolbar = GetDlgItem(window, IDC_TOOLBAR);
        HWND statusBar = GetDlgItem(window, IDC_STATUS_BAR);
        EXPECT_EQ(IsWindowVisible(toolbar) != 0, c.showToolbar == 1) << c.name;
        EXPECT_EQ(IsWindowVisible(statusBar) != 0, c.showStatusBar == 1) << c.name;
        EXPECT_EQ(IsWindowVisible(GetDlgItem(window, IDC_TREE_VIEW)) != 0, c.showTreeView == 1) << c.name;
        int top = c.showToolbar ? ChildRect(window, IDC_TOOLBAR).bottom - ChildRect(window, IDC_TOOLBAR).top : 0;
        int bottom = c.showStatusBar ? ChildRect(window, IDC_STATUS_BAR).bottom - ChildRect(window, IDC_STATUS_BAR).top : 0;
        if (c.showToolbar) {
            EXPECT_GT(top, 0) << c.name;
        }
        int pane = height - top - bottom - 1;
        auto rect = [](int x, int y, int w, int h) { return std::to_string(x) + "," + std::to_string(y) + " " +
                                                            std::to_string(w) + "x" + std::to_string(h); };
        EXPECT_EQ(Describe(ChildRect(window, IDC_TOOLBAR_LINE)), rect(0, top, width, 1)) << c.name;
        if (c.showTreeView) {
            EXPECT_EQ(Describe(ChildRect(window, IDC_TREE_VIEW)), rect(0, top + 1, c.treeWidth, pane)) << c.name;
            EXPECT_EQ(Describe(ChildRect(window, IDC_SPLITTER)), rect(c.treeWidth, top + 1, 3, pane)) << c.name;
            EXPECT_EQ(Describe(ChildRect(window, IDC_LIST_VIEW)),
                      rect(c.treeWidth + 3, top + 1, width - c.treeWidth - 3, pane)) << c.name;
        } else {
            EXPECT_EQ(Describe(ChildRect(window, IDC_LIST_VIEW)), rect(0, top + 1, width, pane)) << c.name;
        }
        if (c.showStatusBar) {
            EXPECT_EQ(ChildRect(window, IDC_STATUS_BAR).bottom, height) << c.name;
        }
        EXPECT_EQ(pakelo.Close(), 1) << c.name;
    }
}

TEST(MainWindow, CloseTakesBackTheColumnsAndTheWindowState) {
    std::string folder = MakeScratchFolder("close_path");
    {
        PakeloSession pakelo;
        ASSERT_EQ(pakelo.Start(folder), StartupContinues);
        HWND list = GetDlgItem(pakelo.window(), IDC_LIST_VIEW);
        SendMessageA(list, LVM_SETCOLUMNWIDTH, 2, 123);
        int order[9] = {8, 0, 1, 2, 3, 4, 5, 6, 7};  // Column 8 shown first.
        SendMessageA(list, LVM_SETCOLUMNORDERARRAY, 9, (LPARAM)order);
        ShowWindow(pakelo.window(), SW_MAXIMIZE);
        EXPECT_TRUE(WaitFor([&] { return IsZoomed(pakelo.window()) != FALSE; }, 5000));
        EXPECT_EQ(pakelo.Close(), 1);
    }
    std::string saved;
    ASSERT_TRUE(ReadWholeFile(folder + "config\\Pakelo.cfg", &saved));
    ASSERT_EQ(saved.size(), 224u);
    std::string expected = DefaultSettingsFileBytes();
    PutLittleEndian(&expected, 21 + 2 * 2, 123, 2);
    for (int i = 0; i < 9; ++i) expected[21 + 18 + i] = (char)(i == 8 ? 0 : i + 1);
    expected[1 + 16] = 1;  // MainWindowMaximized; the rectangle stays the restored one.
    EXPECT_EQ(saved, expected);

    // The next start opens maximised, over the restored rectangle.
    PakeloSession again;
    ASSERT_EQ(again.Start(folder, "", SW_SHOWNORMAL), StartupContinues);
    EXPECT_TRUE(IsZoomed(again.window()));
    std::vector<ListViewColumn> columns = ListViewColumns(GetDlgItem(again.window(), IDC_LIST_VIEW));
    ASSERT_EQ(columns.size(), 9u);
    EXPECT_EQ(columns[2].width, 123);
    EXPECT_EQ(columns[8].order, 0);
    EXPECT_EQ(columns[0].order, 1);
    WINDOWPLACEMENT placement = {sizeof placement};
    GetWindowPlacement(again.window(), &placement);
    EXPECT_EQ(Describe(placement.rcNormalPosition), "0,0 480x300");
    EXPECT_EQ(again.Close(), 1);
}

TEST(MainWindow, IconViewsLeaveTheStoredColumnsAlone) {
    for (uint8_t mode : {1, 2}) {
        std::string bytes = DefaultSettingsFileBytes();
        bytes[21 + 36] = (char)mode;
        PutLittleEndian(&bytes, 21 + 0, 222, 2);
        std::string folder = FolderWithSettings("icon_view", bytes);
        {
            PakeloSession pakelo;
            ASSERT_EQ(pakelo.Start(folder), StartupContinues) << "mode " << (int)mode;
            HWND list = GetDlgItem(pakelo.window(), IDC_LIST_VIEW);
            EXPECT_EQ(GetWindowLongPtrA(list, GWL_STYLE) & LVS_TYPEMASK, mode == 1 ? LVS_ICON : LVS_SMALLICON);
            SendMessageA(list, LVM_SETCOLUMNWIDTH, 0, 50);
            EXPECT_EQ(pakelo.Close(), 1);
        }
        std::string saved;
        ASSERT_TRUE(ReadWholeFile(folder + "config\\Pakelo.cfg", &saved));
        EXPECT_EQ(saved, bytes) << "mode " << (int)mode;
    }
}

TEST(SetupLibrary, TellsWhyItCannotStart) {
    struct Case {
        const char* name;
        bool putProgramAsLibrary;  // A file that loads but has no export "Instoro".
        const char* caption;
        const char* text;
    };
    const Case cases[] = {
        {"library missing", false, "旅立ち", "セットアップに必要なファイル【Instoro.pkx】が見つかりません"},
        {"entry point missing", true, "永遠", "ファイルは存在しますが壊れているか本物ではありません"},
    };
    for (const Case& c : cases) {
        std::string folder = MakeScratchFolder("setup_library");
        if (c.putProgramAsLibrary) {
            ASSERT_TRUE(CopyFileA((BuildBinFolder() + "Pakelo.exe").c_str(), (folder + "Instoro.pkx").c_str(), FALSE));
        }
        PakeloSession pakelo;
        ASSERT_EQ(pakelo.Start(folder), StartupContinues) << c.name;
        HWND window = pakelo.window();
        DialogRobot robot;
        robot.Handle(
            [&](HWND dialog) {
                EXPECT_EQ(GetWindow(dialog, GW_OWNER), window) << c.name;
                EXPECT_EQ(BusyState, BusyCommand) << c.name << ": drops are kept out meanwhile";
                return IDOK;
            },
            c.caption);
        SendMessageA(window, WM_COMMAND, IDM_START_SETUP, 0);
        ASSERT_EQ(robot.Seen().size(), 1u) << c.name;
        EXPECT_EQ(robot.Seen()[0].text, c.text) << c.name;
        EXPECT_EQ(BusyState, 0) << c.name;
        EXPECT_TRUE(IsWindow(window)) << c.name << ": the program goes on";
        EXPECT_EQ(pakelo.Close(), 1) << c.name;
    }
}

// Catches the hand-over before the main window's own handling.
static WNDPROC OriginalProc = nullptr;
static std::vector<std::string> HandedOver;
static std::vector<ULONG_PTR> HandedOverTags;
static LRESULT CALLBACK CatchCopyData(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        const COPYDATASTRUCT* data = (const COPYDATASTRUCT*)lParam;
        HandedOver.push_back(std::string((const char*)data->lpData, data->cbData));
        HandedOverTags.push_back(data->dwData);
        return TRUE;  // Only the arrival is checked here; carrying it out is the command line's test.
    }
    return CallWindowProcA(OriginalProc, window, message, wParam, lParam);
}

TEST(SecondStart, FollowsMultiInstanceMode) {
    struct Case {
        const char* name;
        uint8_t mode;
        const char* commandLine;
        bool refused;
    };
    const Case cases[] = {
        {"mode 0", 0, "", true},
        {"mode 0 with a command line", 0, "o# \"C:\\x.lzh\"", true},
        {"mode 2 without a command line", 2, "", true},
        {"mode 2 with a command line", 2, "o# \"C:\\表 dir\\x.lzh\"", false},
    };
    for (const Case& c : cases) {
        std::string folder = MakeScratchFolder("second_start");
        PakeloSession first;
        ASSERT_EQ(first.Start(folder), StartupContinues) << c.name;
        HWND window = first.window();
        Settings.BehaviourSettings.MultiInstanceMode = c.mode;
        SaveSettings();
        HandedOver.clear();
        HandedOverTags.clear();
        OriginalProc = (WNDPROC)SetWindowLongPtrA(window, GWLP_WNDPROC, (LONG_PTR)CatchCopyData);
        {
            DialogRobot robot;
            if (c.refused)
                robot.Handle(
                    [&](HWND dialog) {
                        EXPECT_EQ(GetWindow(dialog, GW_OWNER), window) << c.name;
                        return IDOK;
                    },
                    "お告げ");
            int secondResult = StartPakelo(GetModuleHandleA(nullptr), (folder + "Pakelo.exe").c_str(), c.commandLine,
                                           SW_SHOWNORMAL);
            EXPECT_EQ(secondResult, 0) << c.name;
            if (c.refused) {
                ASSERT_EQ(robot.Seen().size(), 1u) << c.name;
                EXPECT_EQ(robot.Seen()[0].text, "複数起動は禁止されています\n(オプションで変更可能)") << c.name;
                EXPECT_TRUE(HandedOver.empty()) << c.name;
            } else {
                EXPECT_TRUE(robot.Seen().empty()) << c.name;
                ASSERT_EQ(HandedOver.size(), 1u) << c.name;
                EXPECT_EQ(HandedOver[0], std::string(c.commandLine) + '\0') << c.name << ": the zero is sent along";
                EXPECT_EQ(HandedOverTags[0], 0u) << c.name;
            }
        }
        EXPECT_EQ(MainWindow, window) << c.name << ": the first instance is untouched";
        EXPECT_TRUE(IsWindowVisible(window)) << c.name;
        SetWindowLongPtrA(window, GWLP_WNDPROC, (LONG_PTR)OriginalProc);
        EXPECT_EQ(first.Close(), 1) << c.name;
    }
}

TEST(SecondStart, RunningWindowTakesAnUnterminatedHandOver) {
    std::string folder = MakeScratchFolder("unterminated_hand_over");
    PakeloSession pakelo;
    ASSERT_EQ(pakelo.Start(folder), StartupContinues);
    char block[4096];
    memset(block, 'x', sizeof block);  // No zero anywhere in the block.
    COPYDATASTRUCT data = {0, sizeof block, block};
    EXPECT_EQ(SendMessageA(pakelo.window(), WM_COPYDATA, 0, (LPARAM)&data), 0);
    EXPECT_TRUE(IsWindow(pakelo.window()));
    EXPECT_EQ(pakelo.Close(), 1);
}

TEST(MainWindow, ShowsItselfAndChecksTheMenuAsTheSettingsSay) {
    struct Case {
        const char* name;
        size_t offset;  // In Pakelo.cfg.
        uint8_t value;
        int showCommand;
        bool zoomed, iconic, topmost;
        std::vector<int> checked, unchecked;
    };
    const Case cases[] = {
        {"maximised whatever the show command", 1 + 16, 1, SW_SHOWMINNOACTIVE, true, false, false, {}, {}},
        {"minimised", 1 + 17, 1, SW_SHOWNORMAL, false, true, false, {}, {}},
        {"always on top", 21 + 35, 1, SW_SHOWNORMAL, false, false, true, {IDM_ALWAYS_ON_TOP}, {}},
        {"small icons", 21 + 36, 2, SW_SHOWNORMAL, false, false, false, {IDM_VIEW_SMALL_ICONS}, {IDM_VIEW_DETAILS}},
        {"sorted by packed size", 21 + 40, (uint8_t)(IDM_SORT_PACKED_SIZE & 0xFF), SW_SHOWNORMAL, false, false, false,
         {IDM_SORT_PACKED_SIZE}, {IDM_SORT_STORAGE_ORDER}},
        {"reverse order", 21 + 44, 1, SW_SHOWNORMAL, false, false, false, {IDM_SORT_REVERSE}, {}},
        {"tree hidden", 21 + 30, 0, SW_SHOWNORMAL, false, false, false, {}, {IDM_SHOW_TREE_VIEW}},
        {"toolbar labels", 21 + 33, 1, SW_SHOWNORMAL, false, false, false, {IDM_TOOLBAR_TEXT}, {}},
    };
    for (const Case& c : cases) {
        std::string bytes = DefaultSettingsFileBytes();
        bytes[c.offset] = (char)c.value;
        PakeloSession pakelo;
        ASSERT_EQ(pakelo.Start(FolderWithSettings("show_state", bytes), "", c.showCommand), StartupContinues) << c.name;
        HWND window = pakelo.window();
        EXPECT_EQ(IsZoomed(window) != 0, c.zoomed) << c.name;
        EXPECT_EQ(IsIconic(window) != 0, c.iconic) << c.name;
        bool topmost = (GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
        if (c.topmost && RunningUnderWine()) {
            // Wine 8 leaves the topmost flag clear while the window owns a topmost
            // pop-up (the tree view's tooltip), although SetWindowPos succeeds.
        } else {
            EXPECT_EQ(topmost, c.topmost) << c.name;
        }
        HMENU menu = GetMenu(window);
        for (int command : c.checked)
            EXPECT_TRUE(GetMenuState(menu, command, MF_BYCOMMAND) & MF_CHECKED) << c.name << ": " << command;
        for (int command : c.unchecked)
            EXPECT_FALSE(GetMenuState(menu, command, MF_BYCOMMAND) & MF_CHECKED) << c.name << ": " << command;
        EXPECT_EQ(pakelo.Close(), 1) << c.name;
    }
}

TEST(MainWindow, KeyTableDrivesTheAccelerators) {
    std::string folder = MakeScratchFolder("accelerators");
    PakeloSession pakelo;
    ASSERT_EQ(pakelo.Start(folder), StartupContinues);
    HWND window = pakelo.window();
    // Esc is "終了" in the default key table: the window closes.
    MSG key = {window, WM_KEYDOWN, VK_ESCAPE, 0x00010001};
    ASSERT_TRUE(KeyAccelerators);
    EXPECT_TRUE(TranslateAcceleratorA(window, KeyAccelerators, &key));
    EXPECT_TRUE(WaitFor([] { return QuitMessageSeen(); }, 5000));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(pakelo.Close(), 1);
    EXPECT_FALSE(KeyAccelerators) << "destroyed at shutdown";
}

TEST(MainWindow, HistoryEntryThatNoLongerOpensIsRemoved) {
    std::string folder = MakeScratchFolder("history_entry");
    CreateDirectoryA((folder + "config").c_str(), nullptr);
    std::string missing = folder + "gone.lzh";
    std::string other = folder + "other.lzh";
    ASSERT_TRUE(WriteWholeFile(folder + "config\\Pakelo.his", missing + "?" + other + "?????????"));
    PakeloSession pakelo;
    ASSERT_EQ(pakelo.Start(folder), StartupContinues);
    HWND window = pakelo.window();
    HMENU history = GetSubMenu(GetSubMenu(GetMenu(window), 0), SYSTEM_MENU_HISTORY_POSITION);
    EXPECT_EQ(DescribeMenu(history), "210 \"" + missing + "\"\n211 \"" + other + "\"\nseparator\n220 \"履歴をクリア\"\n");
    {
        DialogRobot robot;
        robot.Answer(IDOK, "お知らせ", "ファイルが見つかりませんでした");
        SendMessageA(window, WM_COMMAND, IDM_HISTORY_FIRST, 0);
    }
    EXPECT_EQ(DescribeMenu(history), "210 \"" + other + "\"\nseparator\n220 \"履歴をクリア\"\n");
    SendMessageA(window, WM_COMMAND, IDM_HISTORY_CLEAR, 0);
    EXPECT_EQ(DescribeMenu(history), "");
    EXPECT_EQ(pakelo.Close(), 1);
}

TEST(MainWindow, DriversAreProbedBeforeTheCompressFormatIsRepaired) {
    struct Case {
        const char* name;
        std::vector<std::string> libraries;
        int compressFormat;
    };
    const Case cases[] = {
        {"no archiver", {}, -1},
        {"unlha32.dll beside the program", {"unlha32.dll"}, 0},
        {"zip32.dll without Zip32j.dll, which makes ZIP archives", {"zip32.dll"}, -1},
        {"Zip32j.dll with zip32.dll", {"Zip32j.dll", "zip32.dll"}, 1},
    };
    for (const Case& c : cases) {
        std::string folder = MakeProgramFolder("driver_probe", c.libraries);
        PakeloSession pakelo;
        ASSERT_EQ(pakelo.Start(folder), StartupContinues) << c.name;
        EXPECT_EQ(Settings.BehaviourSettings.CompressFormat, c.compressFormat) << c.name;
        EXPECT_EQ(pakelo.Close(), 1) << c.name;
    }
}

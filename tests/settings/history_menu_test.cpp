// The history pop-up of "システム(&S)" and the history commands.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/history_menu.h"
#include "archive/current_archive.h"
#include "common/text.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/history_file.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/test_paths.h"

namespace {

struct MenuItem {
    int command;  // 0 for a separator.
    std::string text;
    bool operator==(const MenuItem& other) const { return command == other.command && text == other.text; }
};

std::ostream& operator<<(std::ostream& out, const MenuItem& item) {
    return out << "{" << item.command << ", \"" << item.text << "\"}";
}

HMENU HistoryPopupOf(HMENU menuBar) { return GetSubMenu(GetSubMenu(menuBar, 0), SYSTEM_MENU_HISTORY_POSITION); }

std::vector<MenuItem> MenuItems(HMENU menu) {
    std::vector<MenuItem> items;
    for (int n = 0; n < GetMenuItemCount(menu); ++n) {
        char text[600] = {};
        MENUITEMINFOA info = {sizeof info, MIIM_FTYPE | MIIM_ID | MIIM_STRING};
        info.dwTypeData = text;
        info.cch = sizeof text;
        GetMenuItemInfoA(menu, n, TRUE, &info);
        if (info.fType & MFT_SEPARATOR) items.push_back({0, ""});
        else items.push_back({(int)info.wID, text});
    }
    return items;
}

void SetHistory(const std::vector<std::string>& entries) {
    memset(HistoryList, 0, sizeof HistoryList);
    for (size_t n = 0; n < entries.size(); ++n) CopyText(HistoryList[n], entries[n].c_str());
}

std::vector<std::string> HistoryEntries() {
    std::vector<std::string> entries;
    for (const char* entry : HistoryList) entries.push_back(entry);
    return entries;
}

struct MainMenu {
    HMENU bar = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDM_MAIN_MENU));
    ~MainMenu() {
        RebuildHistoryMenu(nullptr);
        DestroyMenu(bar);
    }
};

TEST(HistoryMenu, EntriesThenSeparatorAndClear) {
    MainMenu menu;
    ASSERT_NE(nullptr, menu.bar);
    SetHistory({"C:\\a.lzh", "Z:\\表\\R&D.zip", "", "C:\\hidden.cab"});
    RebuildHistoryMenu(menu.bar);
    HMENU popup = HistoryPopupOf(menu.bar);
    EXPECT_EQ((std::vector<MenuItem>{{210, "C:\\a.lzh"}, {211, "Z:\\表\\R&&D.zip"}, {0, ""}, {220, "履歴をクリア"}}),
              MenuItems(popup))
        << "the list ends at the first empty entry; '&' is shown as itself";

    // Every change rebuilds the remembered menu.
    AddToHistory("C:\\new.lzh");
    EXPECT_EQ(212, (int)GetMenuItemID(popup, 2));
    EXPECT_EQ(5, GetMenuItemCount(popup));
    RemoveFromHistory(0);
    EXPECT_EQ(4, GetMenuItemCount(popup));
    ClearHistory();
    EXPECT_EQ(0, GetMenuItemCount(popup)) << "an empty history has no clear item either";

    std::vector<std::string> ten;
    for (int n = 0; n < 10; ++n) ten.push_back("C:\\" + std::to_string(n) + ".lzh");
    SetHistory(ten);
    RebuildHistoryMenu();
    std::vector<MenuItem> items = MenuItems(popup);
    ASSERT_EQ(12u, items.size());
    EXPECT_EQ((MenuItem{219, "C:\\9.lzh"}), items[9]);
}

TEST(HistoryMenu, RebuildWithoutAMenuChangesOnlyTheList) {
    RebuildHistoryMenu(nullptr);
    SetHistory({"C:\\a.lzh"});
    AddToHistory("C:\\b.lzh");
    EXPECT_STREQ("C:\\b.lzh", HistoryList[0]);
}

// The archive-open operation as the history sees it: it opens what exists and
// records it in the history, as opening an archive does.
std::vector<std::string> openedPaths;
int OpenIfPresent(HWND, const char* path) {
    openedPaths.push_back(path);
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return 0;
    AddToHistory(path);
    return 1;
}

TEST(HistoryCommand, AGoneFileIsReportedAndRemoved) {
    std::string folder = MakeScratchFolder("history_command");
    std::string present = folder + "present.lzh", gone = folder + "gone.lzh";
    ASSERT_TRUE(WriteWholeFile(present, "archive"));
    MainMenu menu;
    HistoryArchiveOpener = OpenIfPresent;
    SetHistory({"C:\\first.lzh", gone, present});
    RebuildHistoryMenu(menu.bar);
    openedPaths.clear();
    {
        DialogRobot robot;
        robot.Answer(IDOK, "お知らせ", "ファイルが見つかりませんでした");
        EXPECT_EQ(0, HistoryCommand(nullptr, 1));
        EXPECT_EQ(1u, robot.Seen().size());
    }
    EXPECT_EQ(std::vector<std::string>{gone}, openedPaths);
    std::vector<std::string> expected = {"C:\\first.lzh", present};
    expected.resize(10);
    EXPECT_EQ(expected, HistoryEntries());
    EXPECT_EQ(4, GetMenuItemCount(HistoryPopupOf(menu.bar))) << "two entries, separator, clear";

    // An archive that opens moves to the top and no message is shown (the robot
    // fails the test on any dialog nobody scripted).
    DialogRobot robot;
    EXPECT_EQ(1, HistoryCommand(nullptr, 1));
    expected = {present, "C:\\first.lzh"};
    expected.resize(10);
    EXPECT_EQ(expected, HistoryEntries());

    // Commands past the shown entries do nothing.
    openedPaths.clear();
    EXPECT_EQ(0, HistoryCommand(nullptr, 2));
    EXPECT_EQ(0, HistoryCommand(nullptr, 10));
    EXPECT_TRUE(openedPaths.empty());
    EXPECT_TRUE(robot.Seen().empty());
    HistoryArchiveOpener = OpenArchive;
}

}  // namespace

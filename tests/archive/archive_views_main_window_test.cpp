// The open archive in Pakelo's own main window (start-up run in-process): the
// children show it, and the commands that suit it are offered in the menu bar,
// the list's pop-up and the toolbar.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "app/main_window.h"
#include "app/startup.h"
#include "archive/archive_views.h"
#include "archive/current_archive.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/history_file.h"
#include "settings/settings.h"
#include "tests/archive/archive_views_test_window.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/pakelo/pakelo_session.h"
#include "tests/support/program_runner.h"
#include "tests/support/test_paths.h"

namespace {

bool MenuEnabled(HMENU menu, int command) {
    UINT state = GetMenuState(menu, (UINT)command, MF_BYCOMMAND);
    return state != (UINT)-1 && !(state & (MF_GRAYED | MF_DISABLED));
}

bool ButtonEnabled(HWND window, int command) {
    return SendMessageA(GetDlgItem(window, IDC_TOOLBAR), TB_ISBUTTONENABLED, command, 0) != 0;
}

struct Expected {
    bool close, extract, sfx, recompress, test, deleteMembers;
};

void ExpectCommands(HWND window, const Expected& expected, const std::string& row) {
    HMENU menu = GetMenu(window);
    const struct {
        int command;
        bool enabled;
        bool onToolbar;
    } commands[] = {{IDM_CLOSE_ARCHIVE, expected.close, true},   {IDM_EXTRACT_ALL, expected.extract, true},
                    {IDM_MAKE_SFX, expected.sfx, true},          {IDM_RECOMPRESS, expected.recompress, true},
                    {IDM_TEST_ARCHIVE, expected.test, true}};
    for (const auto& command : commands) {
        EXPECT_EQ(MenuEnabled(menu, command.command), command.enabled) << row << " menu " << command.command;
        EXPECT_EQ(ButtonEnabled(window, command.command), command.enabled) << row << " button " << command.command;
    }
    EXPECT_EQ(MenuEnabled(ContextMenus, IDM_DELETE_MEMBERS), expected.deleteMembers) << row << " delete";
    for (int command = IDM_VIEW_LARGE_ICONS; command <= IDM_VIEW_DETAILS; ++command)
        EXPECT_TRUE(MenuEnabled(menu, command)) << row << " view mode " << command;
}

std::string Caption(HWND window) {
    char text[400] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

TEST(ArchiveViewsMainWindow, OpenShowsTheArchiveAndOffersItsCommandsCloseTakesThemBack) {
    std::string folder = MakeProgramFolder("archive_views_main_window", {"Pakelo.exe", "unlha32.dll", "unzip32.dll"});
    std::string source = UnixPath(folder) + "src";
    ASSERT_EQ(RunUnixCommand("set -e; mkdir -p '" + source + "/docs'; cd '" + source +
                             "'; printf hello > a.txt; printf 12345 > docs/b.txt; "
                             "jlha a ../data.lzh a.txt docs/b.txt >/dev/null 2>&1; "
                             "zip -q ../plain.zip a.txt; { printf 'MZ'; head -c 510 /dev/zero; cat ../plain.zip; } "
                             "> ../sfx.zip; zip -qA ../sfx.zip"),
              0);
    PakeloSession pakelo;
    ASSERT_EQ(pakelo.Start(folder), StartupContinues);
    HWND window = pakelo.window();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(Settings.BehaviourSettings.ShowOpenProgress, 1) << "the default shows the opening progress";
    // Delete stays as the resource has it: the list's pop-up is reached only
    // while an archive is open.
    ExpectCommands(window, {false, false, false, false, false, true}, "before any open");

    const std::string lzh = folder + "data.lzh";
    {
        DialogRobot robot;
        robot.AnswerEverything([](HWND) { return 0; });  // The progress dialog runs to its end.
        ASSERT_EQ(OpenArchive(window, lzh.c_str()), 1) << robot.Describe();
        EXPECT_EQ(robot.Seen().size(), 1u) << "the opening progress " << robot.Describe();
    }
    EXPECT_EQ(Caption(window), "Pakelo(" + lzh + ")");
    EXPECT_EQ(StatusPart(window, 0), "[LZH]");
    EXPECT_EQ(StatusPart(window, 1), "ファイル数:   2個");
    EXPECT_EQ(ListColumn(window, 0), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(TreeLines(window), (std::vector<std::string>{"data.lzh", "----", "  docs"}));
    EXPECT_STREQ(HistoryList[0], lzh.c_str());
    ExpectCommands(window, {true, true, true, true, true, true}, "lzh");

    // A ZIP file that is a program: already self-extracting, so that command
    // stays greyed; with no ZIP maker beside unzip32.dll deletion is greyed too.
    const std::string sfx = folder + "sfx.zip";
    ASSERT_EQ(OpenArchive(window, sfx.c_str()), 1);
    EXPECT_EQ(CurrentArchive.FormatId, 1);
    EXPECT_EQ(StatusPart(window, 0), "[ZIP-SFX]");
    ExpectCommands(window, {true, true, false, true, true, false}, "zip sfx");

    CloseArchive(window, 0);
    EXPECT_EQ(Caption(window), "Pakelo");
    EXPECT_EQ(ListRowCount(window), 0);
    EXPECT_TRUE(TreeLines(window).empty());
    EXPECT_EQ(SendMessageA(ArchiveStatusBar(window), SB_GETPARTS, 0, 0), 1);
    ExpectCommands(window, {false, false, false, false, false, false}, "closed");
    EXPECT_EQ(pakelo.Close(), 1);
}

}  // namespace

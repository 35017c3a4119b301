// The System and Help menus' own commands, driven inside the test program.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "app/main_window.h"
#include "archive/current_archive.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/message_pump.h"
#include "tests/support/pakelo/pakelo_session.h"
#include "tests/support/program_runner.h"
#include "tests/support/test_paths.h"

// The shell runs nothing for a help file that is not there: a warning, and
// the window is busy while it shows.
TEST(MainWindowCommands, MissingHelpFileIsReported) {
    PakeloSession pakelo;
    ASSERT_EQ(pakelo.Start(MakeScratchFolder("help_missing")), StartupContinues);
    DialogRobot robot;
    int busyWhileShown = -1;
    robot.Handle(
        [&](HWND) {
            busyWhileShown = BusyState;
            return IDOK;
        },
        "警告");
    SendMessageA(pakelo.window(), WM_COMMAND, IDM_HELP, 0);
    ASSERT_EQ(robot.Seen().size(), 1u);
    EXPECT_EQ(robot.Seen()[0].text, "ヘルプファイルが見つかりません");
    EXPECT_EQ(busyWhileShown, BusyCommand);
    EXPECT_EQ(BusyState, 0);
    EXPECT_EQ(pakelo.Close(), 1);
}

TEST(MainWindowCommands, OpenCommandWarnsAboutAFileThatIsNoArchive) {
    std::string folder = MakeProgramFolder("open_not_archive", {"unlha32.dll"});
    char saved[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, saved);
    ASSERT_TRUE(WriteWholeFile(folder + "notes.lzh", "just some text, no archive"));
    {
        PakeloSession pakelo;
        ASSERT_EQ(pakelo.Start(folder), StartupContinues);
        DialogRobot robot;
        std::string chosen = folder + "notes.lzh";
        robot.Handle(
            [&](HWND dialog) {
                // The file name box of the open dialog (combo 0x47C, edit 0x480 in the old style).
                SetDlgItemTextA(dialog, 0x47C, chosen.c_str());
                SetDlgItemTextA(dialog, 0x480, chosen.c_str());
                return IDOK;
            },
            "開く書庫を選んでくださいっと");
        robot.Answer(IDOK, "警告", "書庫でないか対応してない書庫形式です");
        SendMessageA(pakelo.window(), WM_COMMAND, IDM_OPEN_ARCHIVE, 0);
        EXPECT_EQ(robot.Pending(), 0u);
        EXPECT_FALSE(CurrentArchive.IsOpen);
        EXPECT_EQ(BusyState, 0);
        EXPECT_EQ(pakelo.Close(), 1);
    }
    SetCurrentDirectoryA(saved);
}

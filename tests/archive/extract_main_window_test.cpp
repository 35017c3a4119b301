// The extraction commands through Pakelo's own main window, started inside the
// test program: the command table reaches them, and the quit choice of the
// dialog ends the program after that one extraction.
#include <gtest/gtest.h>
#include <windows.h>

#include "archive/current_archive.h"
#include "archive/extract.h"
#include "common/text.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "tests/archive/extract_fixture.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/message_pump.h"
#include "tests/support/pakelo/pakelo_session.h"
#include "tests/support/test_paths.h"

namespace {

const FileTree Tree = {
    {"pkg\\", ""},
    {"pkg\\a.txt", "alpha"},
    {"pkg\\sub\\", ""},
    {"pkg\\sub\\b.txt", std::string(3000, 'b')},
};

class ExtractMainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakeScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        SetDllDirectoryA(BuildBinFolder().c_str());
        archive = MakeLzhArchive(folder, "data.old.lzh", Tree, {"pkg"});
        ASSERT_FALSE(archive.empty());
        ASSERT_EQ(pakelo.Start(folder), StartupContinues);
        window = pakelo.window();
        OpenedFolders.clear();
        OpenExtractedFolder = [](const char* opened) { OpenedFolders.push_back(opened); };
        BehaviourSettingsBlock& behaviour = Settings.BehaviourSettings;
        behaviour.ShowOpenProgress = 0;
        behaviour.ShowResult = 0;
        behaviour.SoundEnabled = 0;
        behaviour.OpenAfterExtract = 0;
        behaviour.AfterExtractFlags = 0;
        behaviour.AutoFolderMode = 1;
        ASSERT_EQ(OpenArchive(window, archive.c_str()), 1);
    }
    void TearDown() override {
        if (pakelo.running()) pakelo.Close();
        SetDllDirectoryA(nullptr);
    }
    bool ProgramEnded() {
        PumpMessages(100);
        return QuitMessageSeen();
    }

    std::string folder, archive;
    PakeloSession pakelo;
    HWND window = nullptr;
};

TEST_F(ExtractMainWindow, ExtractAllCommandUsesTheDefaultPlace) {
    Settings.BehaviourSettings.ExtractPlaceMode = 3;
    CopyText(Settings.DefaultExtractFolder, (folder + "out").c_str());  // Typed without its backslash.
    DialogRobot robot;
    SendMessageA(window, WM_COMMAND, IDM_EXTRACT_ALL, 0);
    EXPECT_TRUE(robot.Seen().empty()) << robot.Describe();
    EXPECT_TRUE(TreeEquals(folder + "out\\data.old\\", Tree));
    EXPECT_FALSE(ProgramEnded());
}

TEST_F(ExtractMainWindow, QuitTickedInTheDialogEndsTheProgramOnceAndIsNotStored) {
    Settings.BehaviourSettings.ExtractPlaceMode = 0;
    std::string destination = folder + "chosen\\";
    DialogRobot robot;
    robot.AnswerEverything([&](HWND dialog) {
        EXPECT_EQ(WindowText(dialog), "解凍ですね");
        HWND page = FindWindowExA(dialog, nullptr, "#32770", nullptr);
        SendMessageA(GetDlgItem(page, IDC_QUIT_AFTER_EXTRACT), BM_CLICK, 0, 0);
        SetDlgItemTextA(dialog, IDC_EXTRACT_DESTINATION, destination.c_str());
        return IDOK;
    });
    SendMessageA(window, WM_COMMAND, IDM_EXTRACT_ALL, 0);
    EXPECT_EQ(robot.Seen().size(), 1u) << robot.Describe();
    EXPECT_TRUE(TreeEquals(destination + "data.old\\", Tree));
    EXPECT_EQ(Settings.BehaviourSettings.AfterExtractFlags & 1, 0);
    EXPECT_TRUE(ProgramEnded());
    EXPECT_EQ(pakelo.Close(), 1);

    // What the program saved at its end.
    LoadSettings();
    EXPECT_EQ(Settings.BehaviourSettings.AfterExtractFlags & 1, 0);
    EXPECT_EQ(Settings.BehaviourSettings.AutoFolderMode, 1);
}

}  // namespace

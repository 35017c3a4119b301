// The operations through Pakelo's own main window, started inside the test
// program: the command table and the Delete key of the list reach them.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstring>

#include "archive/archive_operations.h"
#include "archive/archive_views.h"
#include "archive/current_archive.h"
#include "common/file_utils.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "tests/archive/compress_fixture.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/pakelo/pakelo_session.h"
#include "tests/support/test_paths.h"

namespace {

const FileTree Members = {{"a.txt", "alpha"}, {"b.txt", std::string(2000, 'b')}};

class OperationsMainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakeScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        SetDllDirectoryA(BuildBinFolder().c_str());
        archive = MakeLzhArchive(folder, "data.lzh", Members, {"a.txt", "b.txt"});
        ASSERT_FALSE(archive.empty());
        ASSERT_EQ(pakelo.Start(folder), StartupContinues);
        window = pakelo.window();
        BehaviourSettingsBlock& behaviour = Settings.BehaviourSettings;
        behaviour.ShowOpenProgress = 0;
        behaviour.ShowResult = 0;
        behaviour.SoundEnabled = 0;
        ASSERT_EQ(OpenArchive(window, archive.c_str()), 1);
    }
    void TearDown() override {
        if (pakelo.running()) pakelo.Close();
        SetDllDirectoryA(nullptr);
    }
    std::string folder, archive;
    PakeloSession pakelo;
    HWND window = nullptr;
};

TEST_F(OperationsMainWindow, DeleteKeyAsksOnceThenDeletesTheSelectedMember) {
    HWND list = ArchiveListView(window);
    ASSERT_EQ(ListView_GetItemCount(list), 2);
    for (int row = 0; row < 2; ++row) {
        char name[MAX_PATH] = "";
        ListView_GetItemText(list, row, 0, name, sizeof name);
        ListView_SetItemState(list, row, strcmp(name, "b.txt") == 0 ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
    DialogRobot robot;
    robot.AnswerEverything([](HWND) { return IDYES; });
    SetFocus(list);
    SendMessageA(list, WM_KEYDOWN, VK_DELETE, 0);
    ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
    EXPECT_EQ(robot.Seen()[0].text, "選択した1個のファイルを書庫から削除しますか");
    EXPECT_TRUE(LzhHolds(archive, {{"a.txt", "alpha"}}));
    EXPECT_EQ(ListView_GetItemCount(ArchiveListView(window)), 1) << "the archive is shown again";
}

TEST_F(OperationsMainWindow, CommandsReachTheOperations) {
    // 40052: the library's report.
    DialogRobot test;
    test.AnswerEverything();
    SendMessageA(window, WM_COMMAND, IDM_TEST_ARCHIVE, 0);
    ASSERT_EQ(test.Seen().size(), 1u) << test.Describe();
    EXPECT_EQ(test.Seen()[0].caption, "処理結果");

    // 40027: the folder browser, then the program.
    static std::string chosen;
    chosen = folder + "out\\";
    MakeFolderPath(chosen.c_str());
    ChooseSelfExtractingFolder = [](HWND, char* destination, size_t capacity, const char*) {
        return chosen.size() < capacity ? (strcpy(destination, chosen.c_str()), 1) : 0;
    };
    SendMessageA(window, WM_COMMAND, IDM_MAKE_SFX, 0);
    EXPECT_TRUE(FileExists((chosen + "data.exe").c_str()));

    // 40046: the compression dialog, cancelled here.
    DialogRobot recompress;
    recompress.AnswerEverything([](HWND) { return IDCANCEL; });
    SendMessageA(window, WM_COMMAND, IDM_RECOMPRESS, 0);
    ASSERT_EQ(recompress.Seen().size(), 1u) << recompress.Describe();
    EXPECT_EQ(recompress.Seen()[0].caption, "圧縮ですね");
    EXPECT_EQ(CurrentArchive.IsOpen, 1);
}

}  // namespace

// The compress commands: 40094 "ファイルを圧縮..." through Pakelo's own main
// window started inside the test program, with the open dialog filled in as
// a user would, and the source list that 40095 "フォルダを圧縮..." makes of the
// chosen folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "archive/compress_commands.h"
#include "archive/current_archive.h"
#include "common/file_utils.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "tests/archive/compress_fixture.h"
#include "tests/support/dialog_watcher.h"
#include "tests/support/pakelo/pakelo_session.h"
#include "tests/support/test_paths.h"

namespace {

const FileTree Sources = {
    {"a.txt", "alpha"},
    {"b.txt", std::string(3000, 'b')},
    {"docs\\", ""},
    {"docs\\c.txt", "charlie"},
};

class CompressCommands : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakeScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        in = folder + "in\\";
        CreateDirectoryA(in.c_str(), nullptr);
        ASSERT_TRUE(WriteTree(in, Sources));
        SetDllDirectoryA(BuildBinFolder().c_str());
        ASSERT_EQ(pakelo.Start(folder), StartupContinues);
        window = pakelo.window();
        if (CurrentArchive.IsOpen) CloseArchive(window, 0);  // Left by an earlier session.
        BehaviourSettingsBlock& behaviour = Settings.BehaviourSettings;
        behaviour.ShowOpenProgress = 0;
        behaviour.ShowResult = 0;
        behaviour.SoundEnabled = 0;
        behaviour.CompressFormat = 0;
        behaviour.CompressPlaceMode = 2;
        behaviour.MakeSelfExtracting = 0;
    }
    void TearDown() override {
        if (pakelo.running()) pakelo.Close();
        SetDllDirectoryA(nullptr);
    }

    std::string folder, in;
    PakeloSession pakelo;
    HWND window = nullptr;
};

// The open dialog first goes to the sources' folder (a folder typed as the
// name and confirmed), then takes two names.
TEST_F(CompressCommands, FilesCommandCompressesTheChosenFiles) {
    static std::string names;
    names = "\"a.txt\" \"b.txt\"";
    std::string title;
    DialogWatcher watcher([&](HWND dialog) {
        if (!title.empty()) return IDCANCEL;  // Nothing else is expected.
        title = WindowText(dialog);
        SetDlgItemTextA(dialog, 0x47C, in.c_str());  // cmb13, the file name box.
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        SetTimer(dialog, 1, 300, [](HWND timed, UINT, UINT_PTR id, DWORD) {
            KillTimer(timed, id);
            SetDlgItemTextA(timed, 0x47C, names.c_str());
            PostMessageA(timed, WM_COMMAND, IDOK, 0);
        });
        return 0;
    });
    SendMessageA(window, WM_COMMAND, IDM_COMPRESS_FILES, 0);
    EXPECT_EQ(title, "圧縮するファイルはどれどれ？");
    EXPECT_EQ(watcher.seen().size(), 1u) << watcher.Describe();
    EXPECT_TRUE(LzhHolds(in + "a.lzh", {{"a.txt", "alpha"}, {"b.txt", Sources.at("b.txt")}})) << watcher.Describe();
    EXPECT_EQ(std::string(CurrentArchive.ArchivePath), in + "a.lzh");
}

TEST(CompressChosenFolderList, FolderBecomesItsNameWithWildcardBelowItsParent) {
    struct Row {
        const char* chosen;
        bool made;
        const char* parent;
        const char* list;
    };
    const Row rows[] = {
        {"C:\\in\\docs\\", true, "C:\\in\\", "\"docs\\*.*\""},
        {"C:\\in\\docs", true, "C:\\in\\", "\"docs\\*.*\""},
        {"C:\\in\\表", true, "C:\\in\\", "\"表\\*.*\""},  // Its second byte is 0x5C.
        {"C:\\", false, "", ""},
        {"C:", false, "", ""},
    };
    for (const Row& row : rows) {
        char parent[MAX_PATH] = "sentinel", list[MAX_PATH] = "sentinel";
        EXPECT_EQ(FolderSourceList(row.chosen, parent, sizeof parent, list, sizeof list), row.made) << row.chosen;
        if (!row.made) continue;
        EXPECT_STREQ(parent, row.parent) << row.chosen;
        EXPECT_STREQ(list, row.list) << row.chosen;
    }
}

}  // namespace

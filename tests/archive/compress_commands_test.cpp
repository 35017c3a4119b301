// The compress commands: IDM_COMPRESS_FILES "ファイルを圧縮..." through Pakelo.exe started
// as its own process, with the open dialog filled in as a user would, and the
// source list that IDM_COMPRESS_FOLDER "フォルダを圧縮..." makes of the chosen folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "archive/compress_commands.h"
#include "common/text.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "tests/archive/compress_fixture.h"
#include "tests/support/foreign_dialogs.h"
#include "tests/support/message_pump.h"
#include "tests/support/program_runner.h"
#include "tests/support/remote_controls.h"
#include "tests/support/test_paths.h"

namespace {

const FileTree Sources = {
    {"a.txt", "alpha"},
    {"b.txt", std::string(3000, 'b')},
    {"docs\\", ""},
    {"docs\\c.txt", "charlie"},
};

// Pakelo.exe as its own process in a scratch program folder, with the
// compression settings at known values (LZH, beside the sources, no result
// report, no progress, no sound). The open dialog runs in a fresh process:
// in a test program that has already run many tests, Wine's RPC server thread,
// started when the dialog's shell view registers itself as a drop target,
// deadlocks and the dialog never returns.
class CompressCommands : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakeProgramFolder(::testing::UnitTest::GetInstance()->current_test_info()->name(),
                                   {"Pakelo.exe", "unlha32.dll"});
        in = folder + "in\\";
        CreateDirectoryA(in.c_str(), nullptr);
        ASSERT_TRUE(WriteTree(in, Sources));
        ASSERT_TRUE(WriteProgramSettings());
    }

    // The settings file of the program folder, written by the settings code of
    // this test program; its own settings are left as they were.
    bool WriteProgramSettings() {
        SettingsRecord saved = Settings;
        char savedConfig[MAX_PATH];
        CopyText(savedConfig, ConfigFolder);
        std::string config = folder + "config\\";
        CreateDirectoryA(config.c_str(), nullptr);
        CopyText(ConfigFolder, config.c_str());
        LoadSettings();  // The defaults: there is no file yet.
        BehaviourSettingsBlock& behaviour = Settings.BehaviourSettings;
        behaviour.ShowOpenProgress = 0;
        behaviour.ShowResult = 0;
        behaviour.SoundEnabled = 0;
        behaviour.CompressFormat = 0;
        behaviour.CompressPlaceMode = 2;
        behaviour.MakeSelfExtracting = 0;
        SaveSettings();
        Settings = saved;
        CopyText(ConfigFolder, savedConfig);
        return GetFileAttributesA((config + "Pakelo.cfg").c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    std::string folder, in;
};

// The open dialog first goes to the sources' folder (a folder typed as the
// name and confirmed), then takes two names; the archive is made beside them
// and opened.
TEST_F(CompressCommands, FilesCommandCompressesTheChosenFiles) {
    const int Timeout = 20000;
    RunningProgram pakelo;
    ASSERT_TRUE(StartProgram(folder + "Pakelo.exe", "", &pakelo));
    HWND window = WaitForProgramWindow(pakelo, PakeloWindowClass, Timeout);
    ASSERT_TRUE(window);
    PostMessageA(window, WM_COMMAND, IDM_COMPRESS_FILES, 0);

    ForeignDialog chooser;
    ASSERT_TRUE(WaitForForeignDialog(pakelo.processId, Timeout, &chooser));
    EXPECT_EQ(chooser.caption, "圧縮するファイルはどれどれ？");
    // The folder typed into the name box (cmb13) opens it; once the dialog
    // shows it (which may take a while on a loaded machine) the names follow.
    SetDlgItemTextA(chooser.window, 0x47C, in.c_str());
    PressForeignButton(chooser, IDOK);
    std::string expected = in.substr(0, in.size() - 1);  // Shown without its backslash.
    std::string shown;
    bool arrived = WaitFor(
        [&] {
            shown = FileDialogFolder(chooser.window);
            return lstrcmpiA(shown.c_str(), expected.c_str()) == 0;
        },
        Timeout);
    ASSERT_TRUE(arrived) << "the dialog shows " << shown;
    SetDlgItemTextA(chooser.window, 0x47C, "\"a.txt\" \"b.txt\"");
    PressForeignButton(chooser, IDOK);

    // Compressed, then opened: the list shows the two members.
    HWND list = GetDlgItem(window, IDC_LIST_VIEW);
    EXPECT_TRUE(WaitFor([&] { return ListViewRows(list, 1).size() == 2; }, Timeout));
    ForeignDialog unexpected;
    EXPECT_FALSE(WaitForForeignDialog(pakelo.processId, 0, &unexpected)) << unexpected.caption << ": " << unexpected.text;
    EXPECT_EQ(CloseProgramWindow(&pakelo, window, Timeout), 1);
    EXPECT_TRUE(LzhHolds(in + "a.lzh", {{"a.txt", "alpha"}, {"b.txt", Sources.at("b.txt")}}));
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

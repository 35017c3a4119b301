// Archives that no driver reads, opened, listed and extracted through a plug-in
// in Pakelo's own main window.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "archive/current_archive.h"
#include "archive/extract.h"
#include "drivers/formats.h"
#include "plugins/plugin_manager.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "tests/plugins/plugin_fixture.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/pakelo/pakelo_session.h"
#include "tests/support/test_paths.h"

namespace {

const char OfferText[] = "このファイルに対応しているプラグインがあります\n開きますか？";
const char PluginName[] = "テキスト書庫";

// Relative path to content of every file below the folder.
using Files = std::map<std::string, std::string>;

void ReadFiles(const std::string& root, const std::string& relative, Files* files) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((root + relative + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ReadFiles(root, relative + name + "\\", files);
        } else {
            ReadWholeFile(root + relative + name, &(*files)[relative + name]);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

Files FilesBelow(const std::string& folder) {
    Files files;
    ReadFiles(folder, "", &files);
    return files;
}

class PluginArchive : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::make_unique<PluginFolder>(::testing::UnitTest::GetInstance()->current_test_info()->name());
        scratch = folder->program();
    }
    // Starts Pakelo with the plug-ins added so far.
    void Start() {
        ASSERT_EQ(pakelo.Start(scratch), StartupContinues);
        window = pakelo.window();
        OpenExtractedFolder = [](const char*) {};
        BehaviourSettingsBlock& behaviour = Settings.BehaviourSettings;
        behaviour.ShowOpenProgress = 0;
        behaviour.ShowResult = 0;
        behaviour.SoundEnabled = 0;
        behaviour.OpenAfterExtract = 0;
        behaviour.AfterExtractFlags = 0;
        behaviour.AutoFolderMode = 0;
    }
    void TearDown() override {
        if (pakelo.running()) pakelo.Close();
    }
    // A file of the plug-in's format in the scratch folder; members "name|content".
    std::string MakeArchive(const std::string& name, const std::vector<std::string>& members,
                            const std::string& magic = "PKPTEST") {
        std::string text = magic + "\n";
        for (const std::string& member : members) text += member + "\n";
        EXPECT_TRUE(WriteWholeFile(scratch + name, text));
        return scratch + name;
    }
    // Opens the file, answering the plug-in's offer with Yes.
    void OpenAccepting(const std::string& path) {
        DialogRobot robot;
        robot.Answer(IDYES, PluginName, OfferText);
        ASSERT_EQ(OpenArchive(window, path.c_str()), 1);
        ASSERT_EQ(CurrentArchive.FormatId, FormatPlugin);
    }
    bool MenuEnabled(int command) {
        return !(GetMenuState(GetMenu(window), command, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED));
    }

    std::unique_ptr<PluginFolder> folder;
    std::string scratch;
    PakeloSession pakelo;
    HWND window = nullptr;
};

TEST_F(PluginArchive, AFileNoDriverReadsIsOfferedToThePluginsAndListed) {
    ASSERT_TRUE(folder->Add("test_plugin", "declines.pkp", "magic=OTHER\nstartup=0\n"));
    ASSERT_TRUE(folder->Add("test_plugin", "text.pkp", std::string("name=") + PluginName + "\nstartup=0\n"));
    Start();
    std::string path = MakeArchive("data.lzh", {"a.txt|alpha", "dir/b.txt|beta"});
    std::vector<std::string> order = folder->SearchOrder();
    int textNumber = order[0] == "text.pkp" ? 0 : 1;
    folder->ClearLog("text.pkp");
    folder->ClearLog("declines.pkp");

    OpenAccepting(path);
    EXPECT_EQ(CurrentArchive.EntryCount, 2);
    EXPECT_TRUE(CurrentArchive.IsOpen);
    EXPECT_EQ(PluginOwner, textNumber);
    EXPECT_STREQ(EntryTable[0].fileName, "a.txt");
    EXPECT_EQ(EntryTable[0].uncompressedSize, 5u);
    EXPECT_STREQ(EntryTable[1].fileName, "dir/b.txt");
    EXPECT_STREQ(EntryTable[2].fileName, PluginName) << "the plug-in's name after the last member";
    EXPECT_EQ(folder->LogLines("text.pkp"),
              std::vector<std::string>({"CheckFile\t" + HandleText(window) + "\t" + path, "QuestionName"}));
    if (textNumber == 1) {
        EXPECT_EQ(folder->Calls("declines.pkp"), std::vector<std::string>({"CheckFile"}))
            << "asked first and declined";
    }
    for (int command : {IDM_EXTRACT_ALL})
        EXPECT_TRUE(MenuEnabled(command)) << command;
    for (int command : {IDM_TEST_ARCHIVE, IDM_RECOMPRESS, IDM_MAKE_SFX})
        EXPECT_FALSE(MenuEnabled(command)) << command;
}

TEST_F(PluginArchive, WhatThePluginAnswersDecidesTheOpening) {
    struct Row {
        const char* label;
        std::string settings;
        int button;  // The answer to the offer; 0: no offer is made.
        int opened;
        int count;
    } rows[] = {
        {"declined offer", "", IDNO, 0, 0},
        {"no members", "answer=0\n", IDYES, 1, 0},
        {"not its format", "magic=OTHER\n", 0, 0, 0},
        {"count beyond the table", "answer=40000\n", 0, 0, 0},
        {"negative count", "answer=-2\n", 0, 0, 0},
    };
    ASSERT_TRUE(folder->Add("test_plugin", "text.pkp"));
    Start();
    std::string path = MakeArchive("data.bin", {"a.txt|alpha"});
    for (const Row& row : rows) {
        CloseArchive(window, 0);
        ASSERT_TRUE(folder->WriteSettings("text.pkp", std::string("name=") + PluginName + "\n" + row.settings));
        DialogRobot robot;
        if (row.button) robot.Answer(row.button, PluginName, OfferText);
        EXPECT_EQ(OpenArchive(window, path.c_str()), row.opened) << row.label;
        EXPECT_EQ(robot.Seen().size(), row.button ? 1u : 0u) << row.label;
        EXPECT_EQ(CurrentArchive.IsOpen, row.opened) << row.label;
        if (row.opened) {
            EXPECT_EQ(CurrentArchive.EntryCount, row.count) << row.label;
        }
    }
}

TEST_F(PluginArchive, ExtractionHandsThePluginTheDestinationAndTheChosenMembers) {
    ASSERT_TRUE(folder->Add("test_plugin", "text.pkp", std::string("name=") + PluginName + "\n"));
    Start();
    std::string path = MakeArchive("data.txa", {"a.txt|alpha", "dir/b.txt|beta", "dir/c.txt|gamma"});
    OpenAccepting(path);
    struct Row {
        const char* label;
        const char* list;
        Files files;
    } rows[] = {
        {"all", "*.*", {{"a.txt", "alpha"}, {"dir\\b.txt", "beta"}, {"dir\\c.txt", "gamma"}}},
        {"chosen", "\"dir/b.txt\" ", {{"dir\\b.txt", "beta"}}},
        {"folder", "\"dir/*.*\" ", {{"dir\\b.txt", "beta"}, {"dir\\c.txt", "gamma"}}},
    };
    for (const Row& row : rows) {
        std::string destination = scratch + "out_" + std::to_string(&row - rows) + "\\";
        folder->ClearLog("text.pkp");
        EXPECT_EQ(ExtractMembers(window, row.list, 0, destination.c_str()), 1) << row.label;
        EXPECT_EQ(FilesBelow(destination), row.files) << row.label;
        EXPECT_EQ(folder->LogLines("text.pkp"),
                  std::vector<std::string>(
                      {"ExpandFile\t" + HandleText(window) + "\t" + path + "\t" + destination + "\t" + row.list}))
            << row.label;
    }
}

TEST_F(PluginArchive, MembersWhoseNamesLeadOutsideAreNeverHandedToThePlugin) {
    ASSERT_TRUE(folder->Add("test_plugin", "text.pkp", std::string("name=") + PluginName + "\n"));
    Start();
    std::string path = MakeArchive("hostile.txa", {"a.txt|alpha", "..\\evil.txt|evil", "sub\\..\\..\\evil2.txt|evil",
                                                   "b.txt:stream|evil", "NUL.txt|evil", "trail.txt |evil"});
    OpenAccepting(path);
    std::string destination = scratch + "out\\";
    DialogRobot robot;
    robot.Answer(IDOK, "警告");
    EXPECT_EQ(ExtractMembers(window, "*.*", 0, destination.c_str()), 0) << "left-out members make it a failure";
    ASSERT_EQ(robot.Seen().size(), 1u);
    EXPECT_EQ(robot.Seen()[0].text,
              "次のファイルは名前が解凍先の外を指すおそれがあるため、解凍しませんでした\n"
              "\n../evil.txt\nsub/../../evil2.txt\nb.txt:stream\nNUL.txt\ntrail.txt ")
        << "the names as the list shows them";
    EXPECT_EQ(FilesBelow(destination), Files({{"a.txt", "alpha"}}));
    EXPECT_EQ(GetFileAttributesA((scratch + "evil.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA((scratch + "evil2.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    std::vector<std::string> log = folder->LogLines("text.pkp");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "ExpandFile\t" + HandleText(window) + "\t" + path + "\t" + destination + "\t\"a.txt\" ");

    // Choosing only unsafe members calls nothing at all.
    folder->ClearLog("text.pkp");
    robot.Answer(IDOK, "警告");
    EXPECT_EQ(ExtractMembers(window, "\"..\\evil.txt\" ", 0, destination.c_str()), 0);
    EXPECT_TRUE(folder->Calls("text.pkp").empty());
}

TEST_F(PluginArchive, APluginThatCannotExtractFailsTheExtraction) {
    struct Row {
        const char* label;
        const char* variant;  // Copied over the plug-in after opening; null: removed.
        std::string settings;
        int result;
    } rows[] = {
        {"removed after opening", nullptr, "", 1},
        {"no extraction call", "test_plugin_no_expand", "", 1},
        {"its own failure", "test_plugin", "expand=7\n", 7},
    };
    ASSERT_TRUE(folder->Add("test_plugin", "text.pkp", std::string("name=") + PluginName + "\n"));
    Start();
    std::string path = MakeArchive("data.txa", {"a.txt|alpha"});
    for (const Row& row : rows) {
        CloseArchive(window, 0);
        ASSERT_TRUE(folder->Add("test_plugin", "text.pkp", std::string("name=") + PluginName + "\n")) << row.label;
        OpenAccepting(path);
        if (row.variant)
            ASSERT_TRUE(folder->Add(row.variant, "text.pkp", std::string("name=") + PluginName + "\n" + row.settings))
                << row.label;
        else
            ASSERT_TRUE(folder->Remove("text.pkp")) << row.label;
        std::string destination = scratch + "out_" + std::to_string(&row - rows) + "\\";
        CreateDirectoryA(destination.c_str(), nullptr);
        EXPECT_EQ(ExtractWithPlugin(window, path.c_str(), destination.c_str(), "*.*"), row.result) << row.label;
        EXPECT_EQ(ExtractMembers(window, "*.*", 0, destination.c_str()), 0) << row.label;
    }
}

TEST_F(PluginArchive, TheMenuCallSeesTheOpenArchive) {
    ASSERT_TRUE(folder->Add("test_plugin", "text.pkp", std::string("name=") + PluginName + "\n"));
    Start();
    std::string path = MakeArchive("data.txa", {"a.txt|alpha"});
    OpenAccepting(path);
    folder->ClearLog("text.pkp");
    SendMessageA(window, WM_COMMAND, IDM_PLUGIN_FIRST, 0);
    EXPECT_EQ(folder->LogLines("text.pkp"),
              std::vector<std::string>({"PluginMenu\t" + HandleText(window) + "\t1\t" + path + "\thidden"}));
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(BusyState, 0);
}

}  // namespace

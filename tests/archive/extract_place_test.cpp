// Where ExtractMembers puts the members: the place mode, the automatic folder,
// given destinations inside and outside the WorkFolder, and what follows.
#include <gtest/gtest.h>
#include <windows.h>

#include "archive/current_archive.h"
#include "archive/extract.h"
#include "archive/extract_commands.h"
#include "common/file_utils.h"
#include "common/text.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "tests/archive/extract_fixture.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/test_paths.h"

namespace {

const FileTree PackageTree = {
    {"pkg\\", ""},
    {"pkg\\a.txt", "first member\r\n"},
    {"pkg\\sub\\", ""},
    {"pkg\\sub\\b.bin", std::string("\x00\x01\x02\xff\x80 binary", 12)},
    {"pkg\\sub\\long.txt", std::string(5000, 'x') + "end"},
};

FileTree WithTopMember() {
    FileTree tree = PackageTree;
    tree["top.txt"] = "at the top";
    return tree;
}

class ExtractPlace : public ExtractSession {};

struct PlaceCase {
    const char* name;
    bool topMember;          // The archive has a member outside pkg.
    int placeMode;           // ExtractPlaceMode
    int autoFolderMode;      // AutoFolderMode
    const char* defaultFolder;  // DefaultExtractFolder below the scratch folder ("" none).
    const char* expectedFolder;  // Where the tree lands, below the scratch folder.
    // What is opened afterwards, below the scratch folder: with every member in
    // a folder, the first row's top folder.
    const char* openedFolder;
};

// data.old.lzh lies in in\; out is the default folder, typed without its backslash.
const PlaceCase PlaceCases[] = {
    {"default place, archive-name folder", false, 3, 1, "out", "out\\data.old\\", "out\\data.old\\pkg"},
    {"default place, no folder", false, 3, 0, "out", "out\\", "out\\pkg"},
    {"analysis, everything in pkg", false, 3, 2, "out", "out\\", "out\\pkg"},
    {"analysis, one member at the top", true, 3, 2, "out", "out\\data.old\\", "out\\data.old\\"},
    {"beside the archive, archive-name folder", false, 2, 1, "", "in\\data.old\\", "in\\data.old\\pkg"},
    {"default folder several levels down", true, 3, 0, "deep\\er\\out", "deep\\er\\out\\", "deep\\er\\out\\"},
};

TEST_F(ExtractPlace, PlaceModesAndAutomaticFolders) {
    DialogRobot robot;  // Nothing is to be asked.
    for (const PlaceCase& row : PlaceCases) {
        SCOPED_TRACE(row.name);
        std::string base = folder + "case\\";
        CreateDirectoryA(base.c_str(), nullptr);
        CreateDirectoryA((base + "in\\").c_str(), nullptr);
        FileTree tree = row.topMember ? WithTopMember() : PackageTree;
        std::vector<std::string> names = {"pkg"};
        if (row.topMember) names.push_back("top.txt");
        std::string archive = MakeLzhArchive(base + "in\\", "data.old.lzh", tree, names);
        Open(archive);
        BehaviourSettingsBlock& behaviour = Settings.BehaviourSettings;
        behaviour.ExtractPlaceMode = (uint8_t)row.placeMode;
        behaviour.AutoFolderMode = (uint8_t)row.autoFolderMode;
        behaviour.OpenAfterExtract = 1;
        CopyText(Settings.DefaultExtractFolder, row.defaultFolder[0] ? (base + row.defaultFolder).c_str() : "");
        OpenedFolders.clear();

        ExtractAllMembers(window);

        EXPECT_TRUE(TreeEquals(base + row.expectedFolder, tree));
        EXPECT_EQ(OpenedFolders, std::vector<std::string>{base + row.openedFolder});
        EXPECT_EQ(behaviour.AutoFolderMode, row.autoFolderMode) << "settings are unchanged";
        EXPECT_FALSE(CloseRequested());
        EXPECT_TRUE(robot.Seen().empty()) << robot.Describe();
        CloseArchive(window, 0);
        DeleteTree(base.c_str());
    }
}

// Calls with a destination of their own: inside the WorkFolder they are the
// program's own extractions and nothing but the extraction happens.
TEST_F(ExtractPlace, GivenDestinationsInsideAndOutsideTheWorkFolder) {
    std::string archive = MakeLzhArchive(folder, "data.old.lzh", WithTopMember(), {"pkg", "top.txt"});
    Open(archive);
    BehaviourSettingsBlock& behaviour = Settings.BehaviourSettings;
    behaviour.AutoFolderMode = 1;
    behaviour.OpenAfterExtract = 1;
    behaviour.AfterExtractFlags = 0x81;
    behaviour.ShowResult = 1;  // A result window would be seen by the robot.
    DialogRobot robot;

    std::string work = WorkFolder;
    std::string below = work + "____drag____\\data.old\\";
    std::string lower = work;
    for (char& c : lower) c = (char)tolower((unsigned char)c);
    for (const std::string& destination : {work, below, lower + "x"}) {
        SCOPED_TRACE(destination);
        ASSERT_EQ(ExtractMembers(window, "*.*", 0, destination.c_str()), 1);
        std::string target = destination.back() == '\\' ? destination : destination + "\\";
        FileTree extracted = ReadTree(target);
        EXPECT_EQ(extracted["top.txt"], "at the top");
        EXPECT_EQ(extracted["pkg\\sub\\long.txt"], WithTopMember().at("pkg\\sub\\long.txt"));
        EXPECT_EQ(GetFileAttributesA((target + "data.old").c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_TRUE(OpenedFolders.empty());
        EXPECT_FALSE(CloseRequested());
        EXPECT_EQ(behaviour.ShowResult, 1);
        EXPECT_EQ(behaviour.AfterExtractFlags, 0x81);
    }

    // Outside the WorkFolder the call is visible: folder, opening and the end.
    std::string outside = folder + "given";
    ASSERT_EQ(ExtractMembers(window, "*.*", 0, outside.c_str()), 1);
    EXPECT_TRUE(TreeEquals(outside + "\\data.old\\", WithTopMember()));
    EXPECT_EQ(OpenedFolders, std::vector<std::string>{outside + "\\data.old\\"});
    EXPECT_EQ(behaviour.ShowResult, 1);
    EXPECT_TRUE(CloseRequested()) << "bit 0 of AfterExtractFlags ends the program";
    EXPECT_TRUE(robot.Seen().empty()) << "a given destination shows no result: " << robot.Describe();
}

TEST_F(ExtractPlace, FailedExtractionNeitherOpensNorEnds) {
    std::string archive = MakeLzhArchive(folder, "data.lzh", PackageTree, {"pkg"});
    Open(archive);
    Settings.BehaviourSettings.OpenAfterExtract = 1;
    Settings.BehaviourSettings.AfterExtractFlags = 1;
    Settings.BehaviourSettings.ExtractPlaceMode = 3;
    CopyText(Settings.DefaultExtractFolder, (folder + "out").c_str());
    // The archive is gone by the time of the extraction: the library fails.
    ASSERT_TRUE(DeleteFileA(archive.c_str()));
    Settings.BehaviourSettings.ShowResult = 0;
    DialogRobot robot;
    robot.AnswerEverything([](HWND) { return IDOK; });
    EXPECT_EQ(ExtractMembers(window, "*.*", 1, nullptr), 0);
    ASSERT_EQ(robot.Seen().size(), 1u) << "the failure is told although the result window is off: "
                                         << robot.Describe();
    EXPECT_EQ(robot.Seen()[0].caption, "警告");
    EXPECT_TRUE(OpenedFolders.empty());
    EXPECT_FALSE(CloseRequested());
}

TEST(ExtractNames, ArchiveNameFolder) {
    struct Row {
        const char* archive;
        const char* folder;
        const char* expected;
    } rows[] = {
        {"C:\\in\\data.old.lzh", "C:\\out\\", "C:\\out\\data.old\\"},
        {"C:\\in\\noext", "C:\\out\\", "C:\\out\\noext\\"},
        {"C:\\in.d\\a.b\\x.lzh", "C:\\out\\", "C:\\out\\x\\"},
        {"C:\\in\\.lzh", "C:\\out\\", "C:\\out\\"},
        {"C:\\表示\\表示.lzh", "C:\\o\\", "C:\\o\\表示\\"},
        // Names before the extension that Windows would read otherwise: the
        // folder itself, its parent, stripped points and blanks, devices.
        {"C:\\in\\..zip", "C:\\out\\", "C:\\out\\_\\"},
        {"C:\\in\\...zip", "C:\\out\\", "C:\\out\\__\\"},
        {"C:\\in\\....zip", "C:\\out\\", "C:\\out\\___\\"},
        {"C:\\in\\ .zip", "C:\\out\\", "C:\\out\\_\\"},
        {"C:\\in\\a..zip", "C:\\out\\", "C:\\out\\a_\\"},
        {"C:\\in\\a. .zip", "C:\\out\\", "C:\\out\\a__\\"},
        {"C:\\in\\con.zip", "C:\\out\\", "C:\\out\\_con\\"},
        {"C:\\in\\NUL .zip", "C:\\out\\", "C:\\out\\_NUL_\\"},
        {"C:\\in\\com1.tar.gz", "C:\\out\\", "C:\\out\\_com1.tar\\"},
        {"C:\\in\\lpt9.lzh", "C:\\out\\", "C:\\out\\_lpt9\\"},
        {"C:\\in\\com10.lzh", "C:\\out\\", "C:\\out\\com10\\"},
        {"C:\\in\\conte.lzh", "C:\\out\\", "C:\\out\\conte\\"},
        {"C:\\in\\ソ.zip", "C:\\out\\", "C:\\out\\ソ\\"},
    };
    for (const Row& row : rows) {
        char folder[MAX_PATH];
        CopyText(folder, row.folder);
        EXPECT_TRUE(AppendArchiveNameFolder(folder, sizeof folder, row.archive)) << row.archive;
        EXPECT_STREQ(folder, row.expected) << row.archive;
    }
    char small[12] = "C:\\out\\";
    EXPECT_FALSE(AppendArchiveNameFolder(small, sizeof small, "C:\\in\\data.lzh"));
    EXPECT_STREQ(small, "C:\\out\\") << "a folder that does not fit leaves it unchanged";
}

}  // namespace

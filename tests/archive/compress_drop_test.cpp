// Files dropped on the main window: opened, extracted or compressed as
// DropAction says, added below the tree folder they were dropped on, and
// refused whole when they do not share the first file's folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "archive/compress_commands.h"
#include "archive/current_archive.h"
#include "common/file_utils.h"
#include "common/outside_names.h"
#include "common/text.h"
#include "settings/settings.h"
#include "tests/archive/archive_views_test_window.h"
#include "tests/archive/compress_fixture.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/test_data_object.h"
#include "tests/support/test_paths.h"

namespace {

const FileTree Sources = {
    {"a.txt", "alpha"},
    {"b.txt", std::string(2000, 'b')},
    {"docs\\", ""},
    {"docs\\c.txt", "charlie"},
    {"docs\\deep\\", ""},
    {"docs\\deep\\d.bin", std::string("\0\1\2\3", 4)},
};

class CompressDrop : public CompressSession {
protected:
    void Drop(const std::vector<std::string>& paths, const char* targetFolder = nullptr) {
        HDROP files = MakeDroppedFiles(paths);
        ProcessDroppedFiles(window, files, targetFolder);
        GlobalFree(files);
    }
};

TEST_F(CompressDrop, OneArchiveIsOpenedOrCompressedAsAFile) {
    std::string archive = MakeLzhArchive(folder, "data.lzh", {{"x.txt", "x"}}, {"x.txt"});
    ASSERT_FALSE(archive.empty());
    std::string contents;
    ASSERT_TRUE(ReadWholeFile(archive, &contents));

    DialogRobot robot;
    Settings.BehaviourSettings.DropAction = 0;
    Drop({archive});
    EXPECT_EQ(CurrentArchive.IsOpen, 1);
    EXPECT_EQ(std::string(CurrentArchive.ArchivePath), archive);
    CloseArchive(window, 0);

    Settings.BehaviourSettings.DropAction = 2;
    Settings.BehaviourSettings.CompressPlaceMode = 3;
    CopyText(Settings.DefaultCompressFolder, (folder + "out").c_str());
    Drop({archive});
    EXPECT_TRUE(robot.Seen().empty()) << robot.Describe();
    EXPECT_TRUE(LzhHolds(folder + "out\\data.lzh", {{"data.lzh", contents}}));
    EXPECT_EQ(std::string(CurrentArchive.ArchivePath), folder + "out\\data.lzh") << "one file: opened afterwards";
}

TEST_F(CompressDrop, FilesAndFoldersBecomeOneArchiveNamedAfterTheFirst) {
    std::string in = MakeSources("in\\", Sources);
    Settings.BehaviourSettings.CompressPlaceMode = 2;
    DialogRobot robot;
    Drop({in + "docs", in + "a.txt", in + "b.txt"});
    EXPECT_TRUE(robot.Seen().empty()) << robot.Describe();
    EXPECT_TRUE(LzhHolds(in + "docs.lzh", Sources));
    EXPECT_EQ(std::string(CurrentArchive.ArchivePath), in + "docs.lzh");
    EXPECT_EQ(CurrentArchive.IsOpen, 1);
}

TEST_F(CompressDrop, CompressEachMakesOneArchivePerFileAndOpensNone) {
    std::string in = MakeSources("in\\", Sources);
    Settings.BehaviourSettings.CompressPlaceMode = 2;
    Settings.BehaviourSettings.DropAction = 2;
    DialogRobot robot;
    Drop({in + "a.txt", in + "docs"});
    EXPECT_TRUE(robot.Seen().empty()) << robot.Describe();
    EXPECT_TRUE(LzhHolds(in + "a.lzh", {{"a.txt", "alpha"}}));
    FileTree docs = Sources;
    docs.erase("a.txt");
    docs.erase("b.txt");
    EXPECT_TRUE(LzhHolds(in + "docs.lzh", docs));
    EXPECT_EQ(CurrentArchive.IsOpen, 0);
}

// A drop from a program other than Explorer may name files of several
// folders; relative names cannot express them, so nothing is compressed.
TEST_F(CompressDrop, FilesOutsideTheFirstFilesFolderAreRefusedWhole) {
    std::string in = MakeSources("in\\", Sources);
    std::string other = MakeSources("other\\", {{"e.txt", "e"}});
    Settings.BehaviourSettings.CompressPlaceMode = 2;
    for (int action : {0, 2}) {
        Settings.BehaviourSettings.DropAction = (uint8_t)action;
        DialogRobot robot;
        robot.AnswerEverything();
        Drop({in + "a.txt", other + "e.txt"});
        ASSERT_EQ(robot.Seen().size(), 1u) << action << " " << robot.Describe();
        EXPECT_EQ(robot.Seen()[0].caption, "お詫び") << action;
        EXPECT_FALSE(FileExists((in + "a.lzh").c_str())) << action;
        EXPECT_FALSE(FileExists((other + "e.lzh").c_str())) << action;
    }
    // Below the first file's folder is fine.
    Settings.BehaviourSettings.DropAction = 0;
    DialogRobot robot;
    Drop({in + "b.txt", in + "docs\\c.txt"});
    EXPECT_TRUE(robot.Seen().empty()) << robot.Describe();
    EXPECT_TRUE(LzhHolds(in + "b.lzh", {{"b.txt", Sources.at("b.txt")}, {"docs\\", ""}, {"docs\\c.txt", "charlie"}}));
}

TEST_F(CompressDrop, ExtractAllLeavesTheOpenArchiveInPlace) {
    std::string open = MakeLzhArchive(folder, "open.lzh", {{"o.txt", "o"}}, {"o.txt"});
    std::string first = MakeLzhArchive(folder, "first.lzh", {{"f.txt", "f"}}, {"f.txt"});
    std::string second = MakeLzhArchive(folder, "second.lzh", {{"s.txt", "ss"}}, {"s.txt"});
    std::string plain = MakeSources("in\\", {{"plain.txt", "not an archive"}}) + "plain.txt";
    Open(open);
    Settings.BehaviourSettings.DropAction = 1;
    Settings.BehaviourSettings.ExtractPlaceMode = 3;
    CopyText(Settings.DefaultExtractFolder, (folder + "out\\").c_str());
    DialogRobot robot;
    Drop({first, plain, second});
    EXPECT_TRUE(TreeEquals(folder + "out\\", {{"f.txt", "f"}, {"s.txt", "ss"}})) << robot.Describe();
    EXPECT_EQ(std::string(CurrentArchive.ArchivePath), open) << "the views still show it";
    EXPECT_EQ(CurrentArchive.EntryCount, 1);
    EXPECT_STREQ(EntryTable[0].fileName, "o.txt");
}

// résumé.lzh beside resume.lzh, dropped with its UTF-16 name as Explorer
// gives it: its own members come out (through its short name), or the drop is
// refused with a message; resume.lzh is never touched.
TEST_F(CompressDrop, ANameOutsideTheCodePageNeverTakesItsLookAlike) {
    std::string made = MakeLzhArchive(folder, "made.lzh", {{"r.txt", "accented"}}, {"r.txt"});
    std::wstring accented = Widen(folder) + L"r\u00E9sum\u00E9.lzh";
    ASSERT_TRUE(MoveFileW(Widen(made).c_str(), accented.c_str()));
    ASSERT_FALSE(MakeLzhArchive(folder, "resume.lzh", {{"r.txt", "plain"}}, {"r.txt"}).empty());
    Settings.BehaviourSettings.DropAction = 1;
    Settings.BehaviourSettings.ExtractPlaceMode = 3;
    CopyText(Settings.DefaultExtractFolder, (folder + "out\\").c_str());
    std::string bytes = WideDropFilesBytes({accented});
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    memcpy(GlobalLock(memory), bytes.data(), bytes.size());
    GlobalUnlock(memory);
    DialogRobot robot;
    robot.AnswerEverything();
    ProcessDroppedFiles(window, (HDROP)memory, nullptr);
    GlobalFree(memory);
    wchar_t shortPath[MAX_PATH] = L"";
    std::string shortAnsi;
    if (GetShortPathNameW(accented.c_str(), shortPath, MAX_PATH) && WideToAnsiExact(shortPath, wcslen(shortPath), &shortAnsi)) {
        EXPECT_TRUE(robot.Seen().empty()) << robot.Describe();
        EXPECT_TRUE(TreeEquals(folder + "out\\", {{"r.txt", "accented"}})) << robot.Describe();
    } else {
        ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
        EXPECT_EQ(robot.Seen()[0].caption, "お詫び");
        EXPECT_FALSE(FileExists((folder + "out\\r.txt").c_str()));
    }
}

TEST_F(CompressDrop, DroppedOnATreeFolderTheFilesAreAddedBelowIt) {
    const FileTree old = {{"pkg\\", ""}, {"pkg\\x.txt", "x"}};
    std::string archive = MakeLzhArchive(folder, "data.lzh", old, {"pkg"});
    Open(archive);
    ASSERT_TRUE(SelectTreeNode(window, {"----", "pkg"}));
    std::string in = MakeSources("in\\", Sources);
    DialogRobot robot;
    robot.AnswerEverything([](HWND) { return IDYES; });
    Drop({in + "a.txt"}, "pkg");
    ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
    EXPECT_EQ(robot.Seen()[0].caption, "質問");
    FileTree expected = old;
    expected["pkg\\a.txt"] = "alpha";
    EXPECT_TRUE(LzhHolds(archive, expected));
    EXPECT_EQ(std::string(CurrentArchive.ArchivePath), archive);
}

}  // namespace

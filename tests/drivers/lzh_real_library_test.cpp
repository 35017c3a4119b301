// The LZH driver over the bundled unlha32.dll, with archives made by the
// reference tool jlha: detection, listing, extraction and the commands sent.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "drivers/archive_driver.h"
#include "drivers/component_status.h"
#include "settings/settings.h"
#include "tests/drivers/driver_fixture.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/test_paths.h"

class LzhRealLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder_.reset(new ComponentFolder("lzh_real_" + name));
        for (const char* library : {"unlha32.dll", "unzip32.dll"})
            ASSERT_TRUE(CopyFileA((BuildBinFolder() + library).c_str(), (folder_->path() + library).c_str(), FALSE))
                << library;
        // Two members, one in a folder, made by jlha on the Linux side.
        source_ = folder_->path() + "source\\";
        CreateDirectoryA(source_.c_str(), nullptr);
        CreateDirectoryA((source_ + "sub").c_str(), nullptr);
        ASSERT_TRUE(WriteWholeFile(source_ + "a.txt", "hello\n"));
        ASSERT_TRUE(WriteWholeFile(source_ + "sub\\b.txt", "world, world\n"));
        archive_ = folder_->path() + "DATA.LZH";
        ASSERT_EQ(RunUnixCommand("cd '" + UnixPath(source_) + "' && jlha a '" + UnixPath(archive_) +
                                 "' a.txt sub/b.txt >/dev/null 2>&1"),
                  0);
        Settings.BehaviourSettings.ShowResult = 0;
        Settings.BehaviourSettings.IgnoreFolders = 0;
        trace_.reset(new TraceFile(folder_->path() + "trace.txt"));
        BuildDriverTable(nullptr);
    }
    void TearDown() override {
        DestroyDriverTable();
        trace_.reset();
        folder_.reset();
    }
    std::unique_ptr<ComponentFolder> folder_;
    std::unique_ptr<TraceFile> trace_;
    std::string source_, archive_;
};

TEST_F(LzhRealLibrary, DetectedAndListed) {
    ASSERT_TRUE(ComponentPresent(ComponentUnlha32));
    EXPECT_EQ(DetectFormatByExtension(archive_.c_str()), FormatLzh);
    EXPECT_NE(DriverTable[FormatLzh]->Check(archive_.c_str(), 1), 0);
    EXPECT_NE(DriverTable[FormatLzh]->Check(archive_.c_str(), 2), 0);
    std::vector<ArchiveEntry> entries(4);
    ASSERT_EQ(DriverTable[FormatLzh]->List(archive_.c_str(), entries.data()), 2);
    std::string first = entries[0].fileName, second = entries[1].fileName;
    EXPECT_EQ(first, "a.txt");
    for (char& c : second)
        if (c == '/') c = '\\';
    EXPECT_EQ(second, "sub\\b.txt");
    EXPECT_EQ(entries[1].uncompressedSize, 13u);
}

TEST_F(LzhRealLibrary, ZipNamedLzhOpensByContent) {
    std::string disguised = folder_->path() + "really_lzh.zip";
    ASSERT_TRUE(CopyFileA(archive_.c_str(), disguised.c_str(), FALSE));
    int byExtension = DetectFormatByExtension(disguised.c_str());
    ASSERT_EQ(byExtension, FormatZip);
    DialogRobot robot;
    EXPECT_EQ(DriverTable[FormatZip]->Check(disguised.c_str(), 1), 0);
    EXPECT_EQ(DetectFormatByContent(disguised.c_str(), 1), FormatLzh);
    std::string lzhx = folder_->path() + "data.lzhx";
    ASSERT_TRUE(CopyFileA(archive_.c_str(), lzhx.c_str(), FALSE));
    EXPECT_EQ(DetectFormatByExtension(lzhx.c_str()), -1);
    EXPECT_EQ(DetectFormatByContent(lzhx.c_str(), 1), FormatLzh);
    EXPECT_TRUE(robot.Seen().empty()) << robot.Describe();
}

TEST_F(LzhRealLibrary, EmptyArchiveListsAsZero) {
    std::string empty = folder_->path() + "empty.lzh";
    ASSERT_TRUE(WriteWholeFile(empty, std::string(1, '\0')));  // A lone end mark.
    ArchiveEntry entry;
    EXPECT_EQ(DriverTable[FormatLzh]->List(empty.c_str(), &entry), 0);
}

TEST_F(LzhRealLibrary, ExtractAllSendsTheExactCommand) {
    std::string destination = folder_->path() + "out\\";
    CreateDirectoryA(destination.c_str(), nullptr);
    EXPECT_EQ(DriverTable[FormatLzh]->Extract(archive_.c_str(), destination.c_str(), "*.*"), 0);
    std::vector<std::string> commands = trace_->Commands("Unlha");
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], "e -a1 -jyc -x1 \"" + archive_ + "\" \"" + destination + "\" *.*");
    std::string text;
    EXPECT_TRUE(ReadWholeFile(destination + "a.txt", &text));
    EXPECT_EQ(text, "hello\n");
    EXPECT_TRUE(ReadWholeFile(destination + "sub\\b.txt", &text));
    EXPECT_EQ(text, "world, world\n");
}

TEST_F(LzhRealLibrary, TestShowsTheReport) {
    std::string shown;
    DialogRobot robot;
    robot.AnswerEverything([&](HWND dialog) {
        shown = WindowText(GetDlgItem(dialog, 1219));
        return IDOK;
    });
    DriverTable[FormatLzh]->Test(archive_.c_str());
    ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
    EXPECT_EQ(robot.Seen()[0].caption, "処理結果");
    EXPECT_EQ(trace_->Commands("Unlha").back(), "t \"" + archive_ + "\"");
    EXPECT_FALSE(shown.empty());
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == '\n') {
            ASSERT_TRUE(i > 0 && shown[i - 1] == '\r') << "lone LF at " << i << ": " << shown;
        }
    }
}

TEST_F(LzhRealLibrary, RemovedWhileRunningIsNamedByCheck) {
    ASSERT_TRUE(folder_->Remove("unlha32.dll"));
    DialogRobot robot;
    robot.AnswerEverything();
    EXPECT_EQ(DriverTable[FormatLzh]->Check(archive_.c_str(), 1), 0);
    ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
    EXPECT_EQ(robot.Seen()[0].caption, "超警告");
    EXPECT_EQ(robot.Seen()[0].text.compare(0, 14, "\"unlha32.dll\"\n"), 0) << robot.Describe();
}

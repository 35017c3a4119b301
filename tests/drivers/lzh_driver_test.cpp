// The LZH driver over a Common Archiver API library: the command strings it
// sends (read back from the library's trace), listing, results and what
// happens when unlha32.dll is missing. These run against the stand-in library.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drivers/archive_driver.h"
#include "drivers/component_status.h"
#include "drivers/driver_classes.h"
#include "drivers/driver_messages.h"
#include "drivers/library_call.h"
#include "settings/settings.h"
#include "tests/drivers/driver_fixture.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/test_paths.h"

static const char Sentence[] = "が起動中に移動または削除された可能性があるので処理できません";

class LzhDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        name_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder_.reset(new ComponentFolder("lzh_" + name_));
        ASSERT_TRUE(folder_->AddFakeLibrary("unlha32.dll"));
        trace_.reset(new TraceFile(folder_->path() + "trace.txt"));
        archive_ = folder_->path() + "data.lzh";
        ASSERT_TRUE(WriteWholeFile(archive_, "FAKE Unlha\n10 a.txt\n20 dir\\b.txt\n"));
        destination_ = folder_->path() + "out\\";
        Settings.BehaviourSettings.ShowResult = 0;
        Settings.BehaviourSettings.IgnoreFolders = 0;
        Settings.ArchiveOptions.LzhMethod = 2;
        driver_.reset(new LzhDriver(nullptr));
    }
    void TearDown() override {
        driver_.reset();
        trace_.reset();
        folder_.reset();
        SetEnvironmentVariableA("FAKE_ARCHIVER_OUTPUT", nullptr);
        SetEnvironmentVariableA("FAKE_ARCHIVER_RESULT", nullptr);
        Settings.BehaviourSettings.ShowResult = 0;
    }
    std::string Quoted(const std::string& path) { return "\"" + path + "\""; }
    std::string LastCommand() {
        std::vector<std::string> commands = trace_->Commands("Unlha");
        return commands.empty() ? "(no Unlha call)" : commands.back();
    }

    std::string name_, archive_, destination_;
    std::unique_ptr<ComponentFolder> folder_;
    std::unique_ptr<TraceFile> trace_;
    std::unique_ptr<LzhDriver> driver_;
};

TEST_F(LzhDriverTest, ProbeRecordsPresenceAndVersion) {
    EXPECT_TRUE(ComponentPresent(ComponentUnlha32));
    EXPECT_STREQ(ComponentVersionText(ComponentUnlha32), "1.23");
    EXPECT_STREQ(driver_->libraryName, "unlha32.dll");
    ScopedEnvironment version("FAKE_ARCHIVER_VERSION", "58");
    LzhDriver again(nullptr);
    EXPECT_STREQ(ComponentVersionText(ComponentUnlha32), "0.58");
}

TEST_F(LzhDriverTest, CommandStrings) {
    std::string a = Quoted(archive_), d = Quoted(destination_), list = "\"a.txt\" \"dir\\*.*\" ";
    struct Row {
        const char* label;
        int ignoreFolders, method;
        std::function<void()> call;
        std::string command;
    } rows[] = {
        {"extract all", 0, 2, [&] { driver_->Extract(archive_.c_str(), destination_.c_str(), "*.*"); },
         "e -a1 -jyc -x1 " + a + " " + d + " *.*"},
        {"extract ignoring folders", 1, 2,
         [&] { driver_->Extract(archive_.c_str(), destination_.c_str(), list.c_str()); },
         "e -a1 -jyc " + a + " " + d + " " + list},
        {"compress lh0", 0, 0, [&] { driver_->Compress(archive_.c_str(), list.c_str()); },
         "a -x1 -r2 -a1 -jm0 " + a + " " + list},
        {"compress lh1", 0, 1, [&] { driver_->Compress(archive_.c_str(), "*.*"); }, "a -x1 -r2 -a1 -jm1 " + a + " *.*"},
        {"compress lh5", 0, 2, [&] { driver_->Compress(archive_.c_str(), "*.*"); }, "a -x1 -r2 -a1 -jm2 " + a + " *.*"},
        {"compress lh6", 0, 3, [&] { driver_->Compress(archive_.c_str(), "*.*"); }, "a -x1 -r2 -a1 -jm3 " + a + " *.*"},
        {"compress lh7", 0, 4, [&] { driver_->Compress(archive_.c_str(), "*.*"); }, "a -x1 -r2 -a1 -jm4 " + a + " *.*"},
        {"compress lha", 0, 5, [&] { driver_->Compress(archive_.c_str(), "*.*"); }, "a -x1 -r2 -a1 -jma " + a + " *.*"},
        {"self-extracting", 0, 2, [&] { driver_->MakeSfx(archive_.c_str(), destination_.c_str()); },
         "s -gw " + a + " " + d},
        {"delete", 0, 2, [&] { driver_->DeleteMembers(archive_.c_str(), list.c_str()); },
         "d -jyd- " + a + " " + list},
    };
    for (const Row& row : rows) {
        Settings.BehaviourSettings.IgnoreFolders = (uint8_t)row.ignoreFolders;
        Settings.ArchiveOptions.LzhMethod = (uint8_t)row.method;
        row.call();
        EXPECT_EQ(LastCommand(), row.command) << row.label;
    }
    std::vector<std::string> calls = trace_->Calls("Unlha");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().substr(calls.back().rfind('\t')), "\t65535") << "output size passed";
}

TEST_F(LzhDriverTest, TestReportIsShownEvenWhenShowResultIsZero) {
    ScopedEnvironment output("FAKE_ARCHIVER_OUTPUT", "tested\nok\n");
    std::string shown;
    DialogRobot robot;
    robot.AnswerEverything([&](HWND dialog) {
        shown = WindowText(GetDlgItem(dialog, 1219));
        return IDOK;
    });
    driver_->Test(archive_.c_str());
    EXPECT_EQ(LastCommand(), "t " + Quoted(archive_));
    ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
    EXPECT_EQ(robot.Seen()[0].caption, "処理結果");
    EXPECT_EQ(shown, "tested\r\nok\r\n");
}

TEST_F(LzhDriverTest, OtherReportsFollowShowResult) {
    ScopedEnvironment output("FAKE_ARCHIVER_OUTPUT", "done\n");
    for (int showResult = 0; showResult <= 1; ++showResult) {
        Settings.BehaviourSettings.ShowResult = (uint8_t)showResult;
        DialogRobot robot;
        robot.AnswerEverything();
        EXPECT_EQ(driver_->Extract(archive_.c_str(), destination_.c_str(), "*.*"), 0);
        EXPECT_EQ(driver_->Compress(archive_.c_str(), "*.*"), 0);
        EXPECT_EQ(driver_->MakeSfx(archive_.c_str(), destination_.c_str()), 0);
        driver_->DeleteMembers(archive_.c_str(), "\"a.txt\" ");
        EXPECT_EQ(robot.Seen().size(), showResult ? 4u : 0u) << "ShowResult " << showResult << ": "
                                                              << robot.Describe();
    }
}

// With the result window off a failure is still told, with the library's
// report; a stop in the library's progress window is not a failure to tell.
TEST_F(LzhDriverTest, LibraryResultIsReturnedUnchangedAndAFailureIsNeverSilent) {
    ScopedEnvironment output("FAKE_ARCHIVER_OUTPUT", "a.txt: the data is damaged, not extracted.\n");
    {
        ScopedEnvironment result("FAKE_ARCHIVER_RESULT", "32773");
        DialogRobot robot;
        robot.AnswerEverything([](HWND) { return IDOK; });
        EXPECT_EQ(driver_->Extract(archive_.c_str(), destination_.c_str(), "*.*"), 32773);
        EXPECT_EQ(driver_->Compress(archive_.c_str(), "*.*"), 32773);
        EXPECT_EQ(driver_->MakeSfx(archive_.c_str(), destination_.c_str()), 32773);
        ASSERT_EQ(robot.Seen().size(), 3u) << robot.Describe();
        for (const RobotDialog& seen : robot.Seen()) {
            EXPECT_EQ(seen.caption, "警告");
            EXPECT_NE(seen.text.find("0x8005"), std::string::npos) << seen.text;
            EXPECT_NE(seen.text.find("a.txt: the data is damaged, not extracted."), std::string::npos)
                << seen.text;
        }
    }
    ScopedEnvironment cancelled("FAKE_ARCHIVER_RESULT", std::to_string(LibraryAnswerCancelled));
    DialogRobot robot;
    EXPECT_EQ(driver_->Extract(archive_.c_str(), destination_.c_str(), "*.*"), LibraryAnswerCancelled);
    EXPECT_TRUE(robot.Seen().empty()) << robot.Describe();
}

TEST_F(LzhDriverTest, CheckAndList) {
    EXPECT_NE(driver_->Check(archive_.c_str(), 1), 0);
    std::string other = folder_->path() + "other.lzh";
    ASSERT_TRUE(WriteWholeFile(other, "FAKE UnZip\n"));
    EXPECT_EQ(driver_->Check(other.c_str(), 2), 0);
    EXPECT_EQ(trace_->Calls("UnlhaCheckArchive").back(), "UnlhaCheckArchive\t" + other + "\t2");

    std::vector<ArchiveEntry> entries(4);
    memset(entries.data(), 0x55, entries.size() * sizeof(ArchiveEntry));
    EXPECT_EQ(driver_->List(archive_.c_str(), entries.data()), 2);
    EXPECT_STREQ(entries[0].fileName, "a.txt");
    EXPECT_EQ(entries[0].uncompressedSize, 10u);
    EXPECT_STREQ(entries[1].fileName, "dir\\b.txt");
    EXPECT_EQ(trace_->Calls("UnlhaFindFirst").back().substr(trace_->Calls("UnlhaFindFirst").back().rfind('\t')),
              "\t*.*");
    EXPECT_EQ(trace_->Calls("UnlhaCloseArchive").size(), 1u);
    EXPECT_EQ(driver_->List(other.c_str(), entries.data()), -1) << "not openable";
}

TEST_F(LzhDriverTest, EmptyArchiveListsAsZero) {
    std::string empty = folder_->path() + "empty.lzh";
    ASSERT_TRUE(WriteWholeFile(empty, "FAKE Unlha\n"));
    ArchiveEntry entry;
    EXPECT_EQ(driver_->List(empty.c_str(), &entry), 0);
}

TEST_F(LzhDriverTest, LibraryErrorEndsTheListing) {
    std::string broken = folder_->path() + "broken.lzh";
    ASSERT_TRUE(WriteWholeFile(broken, "FAKE Unlha\n1 a\n!error\n2 b\n"));
    std::vector<ArchiveEntry> entries(4);
    EXPECT_EQ(driver_->List(broken.c_str(), entries.data()), 1);
}

TEST_F(LzhDriverTest, ListingStopsAtTheEntryTable) {
    std::string endless = folder_->path() + "endless.lzh";
    ASSERT_TRUE(WriteWholeFile(endless, "FAKE Unlha 1 endless\n"));
    std::vector<ArchiveEntry> entries(EntryTableCapacity + 1);
    memset(&entries[EntryTableCapacity], 0x55, sizeof(ArchiveEntry));
    DialogRobot robot;
    robot.AnswerEverything();
    EXPECT_EQ(driver_->List(endless.c_str(), entries.data()), EntryTableCapacity);
    const unsigned char* guard = (const unsigned char*)&entries[EntryTableCapacity];
    for (size_t i = 0; i < sizeof(ArchiveEntry); ++i) ASSERT_EQ(guard[i], 0x55) << "byte " << i << " past the table";
    ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
    EXPECT_EQ(robot.Seen()[0].caption, "お知らせ");
}

TEST_F(LzhDriverTest, CommandTooLongIsRefusedNotCut) {
    std::string list;
    while (list.size() < CommandBufferSize) list += "\"member_with_a_long_name.txt\" ";
    DialogRobot robot;
    robot.AnswerEverything();
    EXPECT_EQ(driver_->Extract(archive_.c_str(), destination_.c_str(), list.c_str()), 1);
    EXPECT_TRUE(trace_->Calls("Unlha").empty()) << "a cut command reached the library";
    ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
    EXPECT_EQ(robot.Seen()[0].caption, "警告");

    // The longest command that fits goes through whole.
    std::string prefix = "e -a1 -jyc -x1 " + Quoted(archive_) + " " + Quoted(destination_) + " ";
    std::string fits = "\"" + std::string(CommandBufferSize - 1 - prefix.size() - 2, 'm') + "\"";
    EXPECT_EQ(driver_->Extract(archive_.c_str(), destination_.c_str(), fits.c_str()), 0);
    EXPECT_EQ(LastCommand(), prefix + fits);
}

TEST_F(LzhDriverTest, QuoteInsidePathIsRefused) {
    std::string crafted = archive_ + "\" -x \"C:\\other";
    DialogRobot robot;
    robot.AnswerEverything();
    EXPECT_EQ(driver_->Extract(crafted.c_str(), destination_.c_str(), "*.*"), 1);
    EXPECT_TRUE(trace_->Calls("Unlha").empty());
    ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
}

TEST_F(LzhDriverTest, LibraryRemovedWhileRunning) {
    ASSERT_TRUE(ComponentPresent(ComponentUnlha32));
    ASSERT_TRUE(folder_->Remove("unlha32.dll"));
    std::string expected = std::string("\"unlha32.dll\"\n") + Sentence;
    struct Row { const char* label; std::function<int()> call; int result; } rows[] = {
        {"check", [&] { return driver_->Check(archive_.c_str(), 1); }, 0},
        {"list", [&] { ArchiveEntry e; return driver_->List(archive_.c_str(), &e); }, -1},
        {"extract", [&] { return driver_->Extract(archive_.c_str(), destination_.c_str(), "*.*"); }, 1},
        {"compress", [&] { return driver_->Compress(archive_.c_str(), "*.*"); }, 1},
        {"sfx", [&] { return driver_->MakeSfx(archive_.c_str(), destination_.c_str()); }, 1},
        {"test", [&] { driver_->Test(archive_.c_str()); return 0; }, 0},
        {"delete", [&] { driver_->DeleteMembers(archive_.c_str(), "*.*"); return 0; }, 0},
    };
    for (const Row& row : rows) {
        DialogRobot robot;
        robot.AnswerEverything();
        EXPECT_EQ(row.call(), row.result) << row.label;
        ASSERT_EQ(robot.Seen().size(), 1u) << row.label << ": " << robot.Describe();
        EXPECT_EQ(robot.Seen()[0].caption, "超警告") << row.label;
        EXPECT_EQ(robot.Seen()[0].text, expected) << row.label;
    }
}

TEST_F(LzhDriverTest, LibraryAbsentFromTheStart) {
    ASSERT_TRUE(folder_->Remove("unlha32.dll"));
    LzhDriver absent(nullptr);
    EXPECT_FALSE(ComponentPresent(ComponentUnlha32));
    EXPECT_STREQ(ComponentVersionText(ComponentUnlha32), "----");
    {
        DialogRobot robot;
        EXPECT_EQ(absent.Check(archive_.c_str(), 1), 0);
        EXPECT_TRUE(robot.Seen().empty()) << "check of a library absent from the start: " << robot.Describe();
    }
    DialogRobot robot;
    robot.AnswerEverything();
    EXPECT_EQ(absent.Extract(archive_.c_str(), destination_.c_str(), "*.*"), 1);
    ArchiveEntry entry;
    EXPECT_EQ(absent.List(archive_.c_str(), &entry), -1);
    ASSERT_EQ(robot.Seen().size(), 2u) << robot.Describe();
    EXPECT_EQ(robot.Seen()[1].text, std::string("\"unlha32.dll\"\n") + Sentence);
}

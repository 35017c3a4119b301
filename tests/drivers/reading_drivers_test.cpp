// Check, List and Extract of the Common Archiver API drivers other than LZH,
// against the stand-in library under each driver's library name.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "drivers/archive_driver.h"
#include "drivers/driver_classes.h"
#include "settings/settings.h"
#include "tests/drivers/driver_fixture.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/test_paths.h"

struct ReadingDriver {
    int format;
    const char* library;
    const char* prefix;
    const char* keepFolders;    // Extract switches with IgnoreFolders off.
    const char* ignoreFolders;  // ... and on.
};

static const ReadingDriver Drivers[] = {
    {FormatZip, "unzip32.dll", "UnZip", "-x1 ", "-j "},
    {FormatCab, "cab32.dll", "Cab", "-x ", "-x -j "},
    {FormatRar, "unrar32.dll", "Unrar", "-x -u ", "-e -u "},
    {FormatTar, "tar32.dll", "Tar", "--use-directory=1 -xvf ", "--use-directory=0 -xvf "},
    {FormatArj, "unarj32j.dll", "Unarj", "x -jyc -p ", "e -jyc -p "},
    {FormatGca, "ungca32.dll", "UnGCA", "e -xx0 ", "e "},
};

class ReadingDrivers : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder_.reset(new ComponentFolder("reading_" + name));
        for (const ReadingDriver& driver : Drivers) ASSERT_TRUE(folder_->AddFakeLibrary(driver.library));
        ASSERT_TRUE(folder_->AddFakeLibrary("yz1.dll"));
        trace_.reset(new TraceFile(folder_->path() + "trace.txt"));
        Settings.BehaviourSettings.ShowResult = 0;
        BuildDriverTable(nullptr);
    }
    void TearDown() override {
        DestroyDriverTable();
        trace_.reset();
        folder_.reset();
        Settings.BehaviourSettings.IgnoreFolders = 0;
    }
    std::string Archive(const char* prefix, const std::string& members) {
        std::string path = folder_->path() + prefix + ".arc";
        WriteWholeFile(path, std::string("FAKE ") + prefix + "\n" + members);
        return path;
    }
    std::unique_ptr<ComponentFolder> folder_;
    std::unique_ptr<TraceFile> trace_;
};

TEST_F(ReadingDrivers, CheckListAndExtractCommands) {
    std::string destination = folder_->path() + "out\\";
    for (const ReadingDriver& row : Drivers) {
        ArchiveDriver* driver = DriverTable[row.format];
        std::string archive = Archive(row.prefix, "5 one.txt\n7 two.txt\n");
        EXPECT_NE(driver->Check(archive.c_str(), 1), 0) << row.library;
        std::string foreign = Archive(row.format == FormatZip ? "Cab" : "UnZip", "");
        EXPECT_EQ(driver->Check(foreign.c_str(), 1), 0) << row.library;
        std::vector<ArchiveEntry> entries(3);
        EXPECT_EQ(driver->List(archive.c_str(), entries.data()), 2) << row.library;
        EXPECT_STREQ(entries[1].fileName, "two.txt") << row.library;
        for (int ignore = 0; ignore <= 1; ++ignore) {
            Settings.BehaviourSettings.IgnoreFolders = (uint8_t)ignore;
            EXPECT_EQ(driver->Extract(archive.c_str(), destination.c_str(), "\"one.txt\" "), 0) << row.library;
            std::vector<std::string> commands = trace_->Commands(row.prefix);
            ASSERT_FALSE(commands.empty()) << row.library;
            EXPECT_EQ(commands.back(), std::string(ignore ? row.ignoreFolders : row.keepFolders) + "\"" +
                                           archive + "\" \"" + destination + "\" \"one.txt\" ")
                << row.library << " IgnoreFolders " << ignore;
        }
    }
}

TEST_F(ReadingDrivers, MissingLibraryIsNamedByEachDriver) {
    for (const ReadingDriver& row : Drivers) {
        std::string archive = Archive(row.prefix, "");
        ASSERT_TRUE(folder_->Remove(row.library)) << row.library;
        DialogRobot robot;
        robot.AnswerEverything();
        EXPECT_EQ(DriverTable[row.format]->Extract(archive.c_str(), "C:\\", "*.*"), 1) << row.library;
        ASSERT_EQ(robot.Seen().size(), 1u) << row.library << ": " << robot.Describe();
        EXPECT_EQ(robot.Seen()[0].text.compare(0, strlen(row.library) + 3,
                                                        std::string("\"") + row.library + "\"\n"),
                  0)
            << row.library << ": " << robot.Describe();
    }
}

TEST_F(ReadingDrivers, Yz1PasswordProtectedArchiveSetsTheDefaultPassword) {
    Yz1Driver* yz1 = static_cast<Yz1Driver*>(DriverTable[FormatYz1]);
    std::string locked = folder_->path() + "locked.yz1";
    ASSERT_TRUE(WriteWholeFile(locked, "FAKE Yz1 2\n3 secret.txt\n"));
    std::string open = folder_->path() + "open.yz1";
    ASSERT_TRUE(WriteWholeFile(open, "FAKE Yz1\n3 plain.txt\n"));
    std::vector<ArchiveEntry> entries(2);

    EXPECT_EQ(yz1->Check(locked.c_str(), 1), 2);
    EXPECT_EQ(yz1->List(locked.c_str(), entries.data()), 1);
    std::vector<std::string> lines = trace_->Lines();
    size_t password = lines.size(), first = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].compare(0, 21, "Yz1SetDefaultPassword") == 0 && password == lines.size()) password = i;
        if (lines[i].compare(0, 12, "Yz1FindFirst") == 0 && first == lines.size()) first = i;
    }
    ASSERT_LT(password, lines.size()) << "no default password set";
    EXPECT_LT(password, first) << "the password comes before the first search";

    EXPECT_EQ(yz1->Check(open.c_str(), 1), 1);
    size_t before = trace_->Calls("Yz1SetDefaultPassword").size();
    EXPECT_EQ(yz1->List(open.c_str(), entries.data()), 1);
    EXPECT_EQ(trace_->Calls("Yz1SetDefaultPassword").size(), before) << "unprotected archive";
}

TEST_F(ReadingDrivers, Yz1EmptyArchiveCannotBeListedAndExtractTakesAll) {
    Yz1Driver* yz1 = static_cast<Yz1Driver*>(DriverTable[FormatYz1]);
    std::string empty = folder_->path() + "empty.yz1";
    ASSERT_TRUE(WriteWholeFile(empty, "FAKE Yz1\n"));
    ArchiveEntry entry;
    EXPECT_EQ(yz1->List(empty.c_str(), &entry), -1);
    std::string destination = folder_->path() + "out\\";
    EXPECT_EQ(yz1->Extract(empty.c_str(), destination.c_str(), "\"a\" \"b\" "), 0);
    EXPECT_EQ(trace_->Commands("Yz1").back(), "x \"" + empty + "\" \"" + destination + "\"");
}

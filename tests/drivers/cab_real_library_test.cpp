// The CAB driver over the bundled cab32.dll: a cabinet made by gcab is
// detected, listed and extracted, and Compress and Test send their exact
// commands and make cabinets that cabextract accepts.
#include <gtest/gtest.h>
#include <windows.h>
#include <prsht.h>

#include <memory>
#include <string>
#include <vector>

#include "drivers/archive_driver.h"
#include "drivers/component_status.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "tests/drivers/driver_fixture.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/property_sheets.h"
#include "tests/support/test_paths.h"
#include "ui/archive_detail_sheet.h"

class CabRealLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder_.reset(new ComponentFolder("cab_real_" + name));
        ASSERT_TRUE(CopyFileA((BuildBinFolder() + "cab32.dll").c_str(), (folder_->path() + "cab32.dll").c_str(), FALSE));
        CreateDirectoryA((folder_->path() + "sub").c_str(), nullptr);
        ASSERT_TRUE(WriteWholeFile(folder_->path() + "a.txt", "hello\n"));
        ASSERT_TRUE(WriteWholeFile(folder_->path() + "sub\\b.txt", "world, world\n"));
        archive_ = folder_->path() + "DATA.CAB";
        ASSERT_EQ(RunUnixCommand("cd '" + UnixPath(folder_->path()) + "' && gcab -c -z '" + UnixPath(archive_) +
                                 "' a.txt sub/b.txt >/dev/null 2>&1"),
                  0);
        saved_ = Settings;
        Settings.BehaviourSettings.ShowResult = 0;
        Settings.BehaviourSettings.IgnoreFolders = 0;
        trace_.reset(new TraceFile(folder_->path() + "trace.txt"));
        BuildDriverTable(nullptr);
    }
    void TearDown() override {
        DestroyDriverTable();
        Settings = saved_;
        trace_.reset();
        folder_.reset();
    }
    std::unique_ptr<ComponentFolder> folder_;
    std::unique_ptr<TraceFile> trace_;
    std::string archive_;
    decltype(Settings) saved_;
};

TEST_F(CabRealLibrary, DetectedListedAndExtracted) {
    ASSERT_TRUE(ComponentPresent(ComponentCab32));
    EXPECT_EQ(DetectFormatByExtension(archive_.c_str()), FormatCab);
    EXPECT_NE(DriverTable[FormatCab]->Check(archive_.c_str(), 1), 0);
    EXPECT_NE(DriverTable[FormatCab]->Check(archive_.c_str(), 2), 0);
    std::string disguised = folder_->path() + "cabinet.bin";
    ASSERT_TRUE(CopyFileA(archive_.c_str(), disguised.c_str(), FALSE));
    EXPECT_EQ(DetectFormatByContent(disguised.c_str(), 1), FormatCab);

    std::vector<ArchiveEntry> entries(4);
    ASSERT_EQ(DriverTable[FormatCab]->List(archive_.c_str(), entries.data()), 2);
    EXPECT_STREQ(entries[0].fileName, "a.txt");
    EXPECT_STREQ(entries[1].fileName, "sub\\b.txt");
    EXPECT_EQ(entries[1].uncompressedSize, 13u);
    EXPECT_STREQ(entries[1].method, "MSZIP");

    std::string destination = folder_->path() + "out\\";
    CreateDirectoryA(destination.c_str(), nullptr);
    EXPECT_EQ(DriverTable[FormatCab]->Extract(archive_.c_str(), destination.c_str(), "*.*"), 0);
    EXPECT_EQ(trace_->Commands("Cab").back(), "-x \"" + archive_ + "\" \"" + destination + "\" *.*");
    std::string text;
    EXPECT_TRUE(ReadWholeFile(destination + "sub\\b.txt", &text));
    EXPECT_EQ(text, "world, world\n");
}

TEST_F(CabRealLibrary, CompressSendsTheMethodAndVolumeSwitches) {
    struct Row {
        const char* name;
        uint8_t method, level, multiVolume;
        uint32_t volumeKB;
        const char* members;
        const char* switches;  // What precedes the quoted archive.
    };
    const Row rows[] = {
        {"folder MSZIP", 0, 15, 0, 0, "\"sub\\*.*\" ", "-a -r -mz "},
        {"two files LZX 21 volumes", 1, 21, 1, 720, "\"a.txt\" \"sub\\b.txt\" ", "-a -ml[:21] -v:720 "},
        {"everything stored", 2, 15, 0, 0, "*.*", "-a -r -ms "},
    };
    for (const Row& row : rows) {
        Settings.ArchiveOptions.CabMethod = row.method;
        Settings.ArchiveOptions.CabLzxLevel = row.level;
        Settings.ArchiveOptions.CabMultiVolume = row.multiVolume;
        Settings.ArchiveOptions.CabVolumeSizeKB = row.volumeKB;
        std::string made = folder_->path() + "made " + row.name + ".cab";
        EXPECT_EQ(DriverTable[FormatCab]->Compress(made.c_str(), row.members), 0) << row.name;
        EXPECT_EQ(trace_->Commands("Cab").back(), std::string(row.switches) + "\"" + made + "\" " + row.members)
            << row.name;
        EXPECT_EQ(RunUnixCommand("cabextract -q -t '" + UnixPath(made) + "' >/dev/null 2>&1"), 0) << row.name;
    }
}

TEST_F(CabRealLibrary, TestShowsTheReport) {
    std::string shown;
    DialogRobot robot;
    robot.AnswerEverything([&](HWND dialog) {
        shown = WindowText(GetDlgItem(dialog, 1219));
        return IDOK;
    });
    DriverTable[FormatCab]->Test(archive_.c_str());
    ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
    EXPECT_EQ(trace_->Commands("Cab").back(), "-t \"" + archive_ + "\"");
    EXPECT_NE(shown.find("no errors"), std::string::npos) << shown;
}

TEST_F(CabRealLibrary, MakeSfxWritesTheProgramIntoTheFolder) {
    std::string destination = folder_->path() + "sfx\\";
    EXPECT_EQ(DriverTable[FormatCab]->MakeSfx(archive_.c_str(), destination.c_str()), 0);
    EXPECT_EQ(trace_->Commands("Cab").back(), "-f \"" + archive_ + "\" \"" + destination + "\"");
    std::string program = destination + "DATA.exe";
    EXPECT_NE(GetFileAttributesA(program.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(DriverTable[FormatCab]->Check(program.c_str(), 2), 0);
}

// What the user chooses on the sheet's CAB page is what the library is told.
TEST_F(CabRealLibrary, DetailSheetChoiceReachesTheCommand) {
    Settings.ArchiveOptions.CabMethod = 0;
    Settings.ArchiveOptions.CabMultiVolume = 0;
    DialogRobot robot;
    robot.AnswerEverything([](HWND sheet) {
        WhenSheetReady(sheet, [](HWND ready) {
            HWND page = ShowSheetPage(ready, 2);  // The CAB page.
            SendMessageA(GetDlgItem(page, IDC_CAB_LZX), BM_CLICK, 0, 0);
            SendDlgItemMessageA(page, IDC_CAB_LZX_LEVEL, CB_SETCURSEL, 3, 0);  // Level 18.
            SendMessageA(GetDlgItem(page, IDC_CAB_MULTI_VOLUME), BM_CLICK, 0, 0);
            SetDlgItemTextA(page, IDC_CAB_VOLUME_SIZE, "720");
            return IDOK;
        });
        return 0;
    });
    ArchiveDetailSheet(nullptr);
    ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
    std::string made = folder_->path() + "chosen.cab";
    EXPECT_EQ(DriverTable[FormatCab]->Compress(made.c_str(), "\"a.txt\" "), 0);
    EXPECT_EQ(trace_->Commands("Cab").back(), "-a -ml[:18] -v:720 \"" + made + "\" \"a.txt\" ");
}

// The drivers that write through console tools (RAR, GCA, 777) and yz1.dll,
// against stand-ins: tests\fakes\echo_args.exe copied as Rar.exe, gcac.exe
// and 777.exe records the arguments it received and the folder it ran in.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/shared_dialogs.h"
#include "common/text.h"
#include "drivers/archive_driver.h"
#include "drivers/driver_classes.h"
#include "drivers/member_lists.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "tests/drivers/driver_fixture.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/test_paths.h"

namespace {

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

const char PasswordTitle[] = "設定するパスワードを入力してください";

// Types `text` into the password prompt and presses OK, or presses Cancel.
DialogHandler PasswordAnswer(const std::string& text, int button) {
    return [text, button](HWND dialog) {
        SetDlgItemTextA(dialog, IDC_SHARED_EDIT, text.c_str());
        return button;
    };
}

class WritingDrivers : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder_.reset(new ComponentFolder("writing_" + name));
        const std::string tool = FakesFolder() + "echo_args.exe";
        for (const char* exe : {"Rar.exe", "gcac.exe", "777.exe"})
            ASSERT_TRUE(CopyFileA(tool.c_str(), (folder_->path() + exe).c_str(), FALSE));
        ASSERT_TRUE(folder_->AddFile("Default.sfx"));
        for (const char* library : {"unrar32.dll", "ungca32.dll", "yz1.dll"}) ASSERT_TRUE(folder_->AddFakeLibrary(library));
        record_ = folder_->path() + "record.txt";
        environment_.emplace_back(new ScopedEnvironment("ECHO_ARGS_RECORD", record_));
        environment_.emplace_back(new ScopedEnvironment("ECHO_ARGS_QUIET", "1"));
        trace_.reset(new TraceFile(folder_->path() + "trace.txt"));
        CopyText(ProgramFolder, folder_->path().c_str());
        CopyText(WorkFolder, (folder_->path() + "tmp\\").c_str());
        // The sources: a file and a folder with a file in it.
        sources_ = folder_->path() + "in\\";
        CreateDirectoryA(sources_.c_str(), nullptr);
        CreateDirectoryA((sources_ + "dir").c_str(), nullptr);
        WriteWholeFile(sources_ + "a.txt", "a");
        WriteWholeFile(sources_ + "dir\\b.txt", "b");
        Settings.BehaviourSettings.ShowResult = 0;
        memset(&Settings.ArchiveOptions, 0, sizeof Settings.ArchiveOptions);
        BuildDriverTable(nullptr);
    }
    void TearDown() override {
        DestroyDriverTable();
        SetCurrentDirectoryA(folder_->path().c_str());
        trace_.reset();
        environment_.clear();
        ProgramFolder[0] = WorkFolder[0] = '\0';
        memset(&Settings.ArchiveOptions, 0, sizeof Settings.ArchiveOptions);
        folder_.reset();
    }
    // The arguments the stand-in tool received, in order.
    std::vector<std::string> Received() const {
        std::string text;
        std::vector<std::string> arguments;
        if (!ReadWholeFile(record_, &text)) return arguments;
        size_t start = 0;
        while (start < text.size() && text[start] == '[') {
            size_t end = text.find("]\n", start);
            if (end == std::string::npos) break;
            arguments.push_back(text.substr(start + 1, end - start - 1));
            start = end + 2;
        }
        return arguments;
    }
    // The folder the stand-in ran in, or "" when it did not run.
    std::string RanIn() const {
        std::string text;
        if (!ReadWholeFile(record_, &text)) return "";
        size_t open = text.rfind('{'), close = text.rfind('}');
        return open == std::string::npos || close < open ? "" : text.substr(open + 1, close - open - 1) + "\\";
    }
    std::string CurrentFolder() const {
        char folder[MAX_PATH] = "";
        GetCurrentDirectoryA(sizeof folder, folder);
        std::string text = folder;
        if (!text.empty() && text.back() != '\\') text += "\\";
        return text;
    }
    std::unique_ptr<ComponentFolder> folder_;
    std::vector<std::unique_ptr<ScopedEnvironment>> environment_;
    std::unique_ptr<TraceFile> trace_;
    std::string record_, sources_;
};

using Arguments = std::vector<std::string>;

TEST_F(WritingDrivers, RarCompressArgumentsForLevelVolumesAndPassword) {
    const std::string archive = folder_->path() + "out.rar";
    struct Row {
        const char* name;
        uint8_t level;
        bool volumes;
        bool password;
        int answer;  // The prompt's button when asked.
        const char* list;
        Arguments expected;
    } rows[] = {
        {"method 5, 720-byte volumes, no password", 5, true, false, 0, "\"a.txt\" \"dir\\*.*\" ",
         {"a", "-r0", "-m5", "-v720b", archive, "a.txt", "dir\\*.*"}},
        {"and a confirmed password", 5, true, true, IDOK, "\"a.txt\" \"dir\\*.*\" ",
         {"a", "-r0", "-m5", "-v720b", "-ps3 cr\"&%t", archive, "a.txt", "dir\\*.*"}},
        {"cancelled password: none, still made", 5, true, true, IDCANCEL, "\"a.txt\" ",
         {"a", "-r0", "-m5", "-v720b", archive, "a.txt"}},
        {"default level, no volumes", 3, false, false, 0, "\"a.txt\" ", {"a", "-r0", "-m3", archive, "a.txt"}},
        {"a level out of range is the default", 9, false, false, 0, "\"a.txt\" ", {"a", "-r0", "-m3", archive, "a.txt"}},
        {"a source named like a switch ends the switches", 3, false, false, 0, "\"-df\" \"a.txt\" ",
         {"a", "-r0", "-m3", "--", archive, "-df", "a.txt"}},
    };
    for (const Row& row : rows) {
        DeleteFileA(record_.c_str());
        Settings.ArchiveOptions.RarLevel = row.level;
        Settings.ArchiveOptions.RarMultiVolume = row.volumes;
        Settings.ArchiveOptions.RarVolumeSizeBytes = 720;
        Settings.ArchiveOptions.RarPassword = row.password;
        SetCurrentDirectoryA(sources_.c_str());
        DialogRobot robot;
        if (row.password) robot.Handle(PasswordAnswer("s3 cr\"&%t", row.answer), PasswordTitle);
        EXPECT_EQ(DriverTable[FormatRar]->Compress(archive.c_str(), row.list), 0) << row.name;
        EXPECT_EQ(Received(), row.expected) << row.name;
        EXPECT_EQ(RanIn(), sources_) << row.name;
    }
}

TEST_F(WritingDrivers, RarSelfExtractingProgramEndsUpOnlyInTheDestination) {
    const std::string archive = folder_->path() + "data.rar";
    const std::string beside = folder_->path() + "data.exe";
    WriteWholeFile(archive, "FAKE Unrar\n");
    ScopedEnvironment touch("ECHO_ARGS_TOUCH", beside);

    const std::string other = folder_->path() + "sfx\\";
    CreateDirectoryA(other.c_str(), nullptr);
    EXPECT_EQ(DriverTable[FormatRar]->MakeSfx(archive.c_str(), other.c_str()), 0);
    EXPECT_EQ(Received(), (Arguments{"s", archive}));
    EXPECT_TRUE(Exists(other + "data.exe"));
    EXPECT_FALSE(Exists(beside)) << "the program is moved, not copied";

    // A file of the program's name beside the archive is the user's: it is
    // still there, unchanged, when the program goes to another folder.
    WriteWholeFile(beside, "the user's own data.exe");
    EXPECT_EQ(DriverTable[FormatRar]->MakeSfx(archive.c_str(), other.c_str()), 0);
    std::string kept;
    EXPECT_TRUE(ReadWholeFile(beside, &kept) && kept == "the user's own data.exe") << kept;
    EXPECT_TRUE(ReadWholeFile(other + "data.exe", &kept) && kept == "made by the tool") << kept;
    DeleteFileA(beside.c_str());

    // Made in the archive's own folder, it stays there.
    EXPECT_EQ(DriverTable[FormatRar]->MakeSfx(archive.c_str(), folder_->path().c_str()), 0);
    EXPECT_TRUE(Exists(beside));
}

// The tools' exit codes: Rar.exe's 1 is a warning about an archive that was
// still made; any other non-zero code of any tool is a failure, answered
// non-zero and reported with the tool's code.
TEST_F(WritingDrivers, ConsoleToolExitCodesDecideTheResult) {
    const std::string archive = folder_->path() + "x.arc";
    WriteWholeFile(archive, "777");
    const std::string destination = folder_->path() + "out\\";
    CreateDirectoryA(destination.c_str(), nullptr);
    struct Row {
        const char* label;
        int format;
        bool extract;
        const char* exitCode;
        bool succeeds;
    } rows[] = {
        {"RAR compress, success", FormatRar, false, "0", true},
        {"RAR compress, warning", FormatRar, false, "1", true},
        {"RAR compress, fatal error", FormatRar, false, "2", false},
        {"GCA compress, code 1", FormatGca, false, "1", false},
        {"777 compress, code 1", Format777, false, "1", false},
        {"777 extract, code 1", Format777, true, "1", false},
    };
    for (const Row& row : rows) {
        ScopedEnvironment exitCode("ECHO_ARGS_EXIT", row.exitCode);
        SetCurrentDirectoryA(sources_.c_str());
        DialogRobot robot;  // Any window not answered here fails the test.
        if (!row.succeeds) robot.Answer(IDOK, "警告");
        ArchiveDriver* driver = DriverTable[row.format];
        int32_t result = row.extract ? driver->Extract(archive.c_str(), destination.c_str(), "*.*")
                                     : driver->Compress(archive.c_str(), "\"a.txt\" ");
        EXPECT_EQ(result == 0, row.succeeds) << row.label << ": " << result;
        if (row.extract) {
            EXPECT_STRCASEEQ(CurrentFolder().c_str(), sources_.c_str()) << row.label;
        }
    }

    // A self-extracting program whose tool failed is not moved anywhere.
    const std::string rar = folder_->path() + "data.rar";
    WriteWholeFile(rar, "FAKE Unrar\n");
    ScopedEnvironment touch("ECHO_ARGS_TOUCH", folder_->path() + "data.exe");
    ScopedEnvironment exitCode("ECHO_ARGS_EXIT", "2");
    DialogRobot robot;
    robot.Answer(IDOK, "警告");
    EXPECT_EQ(DriverTable[FormatRar]->MakeSfx(rar.c_str(), destination.c_str()), 1);
    EXPECT_FALSE(Exists(destination + "data.exe"));
}

TEST_F(WritingDrivers, RarWithoutItsToolsRefusesSilently) {
    DestroyDriverTable();
    ASSERT_TRUE(folder_->Remove("Default.sfx"));
    BuildDriverTable(nullptr);
    DialogRobot robot;  // Any message would fail the test.
    EXPECT_EQ(DriverTable[FormatRar]->MakeSfx((folder_->path() + "x.rar").c_str(), folder_->path().c_str()), 1);
    DestroyDriverTable();
    ASSERT_TRUE(folder_->Remove("Rar.exe"));
    BuildDriverTable(nullptr);
    EXPECT_EQ(DriverTable[FormatRar]->Compress((folder_->path() + "x.rar").c_str(), "\"a.txt\" "), 1);
    EXPECT_FALSE(Exists(record_)) << "a tool ran";
}

TEST_F(WritingDrivers, RarAndArjTestThroughTheirLibrariesAndShowTheReport) {
    ASSERT_TRUE(folder_->AddFakeLibrary("unarj32j.dll"));
    DestroyDriverTable();
    BuildDriverTable(nullptr);
    const std::string archive = folder_->path() + "t.arc";
    struct Row {
        int format;
        const char* prefix;
        const char* command;
    } rows[] = {{FormatRar, "Unrar", "-t "}, {FormatArj, "Unarj", "t "}};
    for (const Row& row : rows) {
        DialogRobot robot;
        robot.Answer(IDOK, "処理結果");
        DriverTable[row.format]->Test(archive.c_str());
        ASSERT_FALSE(trace_->Commands(row.prefix).empty()) << row.prefix;
        EXPECT_EQ(trace_->Commands(row.prefix).back(), std::string(row.command) + "\"" + archive + "\"");
    }
}

TEST_F(WritingDrivers, GcaStagesTheSourcesInTheWorkFolderAndPacksEverythingThere) {
    const std::string archive = folder_->path() + "x.gca";
    const std::string staging = std::string(WorkFolder) + "x\\";
    // Left over from an earlier operation: emptied first.
    CreateDirectoryA(WorkFolder, nullptr);
    WriteWholeFile(std::string(WorkFolder) + "old.txt", "old");
    struct Row {
        const char* name;
        uint8_t method;
        bool password;
        int answer;
        Arguments expected;
    } rows[] = {
        {"file by file", 1, false, 0, {"a", archive, "*.*"}},
        {"no compression", 0, false, 0, {"n", archive, "*.*"}},
        {"solid with a confirmed password", 2, true, IDOK, {"s", "-ppass word", archive, "*.*"}},
        {"cancelled password", 2, true, IDCANCEL, {"s", archive, "*.*"}},
    };
    for (const Row& row : rows) {
        DeleteFileA(record_.c_str());
        Settings.ArchiveOptions.GcaMethod = row.method;
        Settings.ArchiveOptions.GcaPassword = row.password;
        SetCurrentDirectoryA(sources_.c_str());
        DialogRobot robot;
        if (row.password) robot.Handle(PasswordAnswer("pass word", row.answer), PasswordTitle);
        EXPECT_EQ(DriverTable[FormatGca]->Compress(archive.c_str(), "\"a.txt\" \"dir\\*.*\" "), 0) << row.name;
        EXPECT_EQ(Received(), row.expected) << row.name;
        EXPECT_STRCASEEQ(RanIn().c_str(), staging.c_str()) << row.name;
        EXPECT_TRUE(Exists(staging + "a.txt")) << row.name;
        EXPECT_TRUE(Exists(staging + "dir\\b.txt")) << row.name;
        EXPECT_FALSE(Exists(std::string(WorkFolder) + "old.txt")) << row.name;
    }
}

TEST_F(WritingDrivers, SourcesInsideTheWorkFolderAreNotDeletedToStageThem) {
    std::string inside = std::string(WorkFolder) + "src\\";
    CreateDirectoryA(WorkFolder, nullptr);
    CreateDirectoryA(inside.c_str(), nullptr);
    WriteWholeFile(inside + "keep.txt", "keep");
    for (int format : {FormatGca, Format777}) {
        SetCurrentDirectoryA(inside.c_str());
        DialogRobot robot;
        robot.Answer(IDOK, "警告");
        EXPECT_EQ(DriverTable[format]->Compress((folder_->path() + "y.arc").c_str(), "\"keep.txt\" "), 1);
        EXPECT_TRUE(Exists(inside + "keep.txt")) << format;
    }
    EXPECT_FALSE(Exists(record_));
}

TEST_F(WritingDrivers, Yz1CompressTakesTheFolderWildcardsOut) {
    const std::string archive = folder_->path() + "y.yz1";
    struct Row {
        uint8_t mode;
        const char* switches;
    } rows[] = {{0, "c "}, {1, "c -p "}, {2, "c -P "}};
    for (const Row& row : rows) {
        Settings.ArchiveOptions.Yz1Mode = row.mode;
        EXPECT_EQ(DriverTable[FormatYz1]->Compress(archive.c_str(), "\"a\" \"dir\\*.*\" \"b\" "), 0);
        EXPECT_EQ(trace_->Commands("Yz1").back(), std::string(row.switches) + "\"" + archive + "\" \"a\" \"dir\" \"b\" ");
    }
    EXPECT_EQ(DriverTable[FormatYz1]->MakeSfx(archive.c_str(), folder_->path().c_str()), 0);
    EXPECT_EQ(trace_->Commands("Yz1").back(), "s \"" + archive + "\" \"" + folder_->path() + "\"");
}

TEST(RemoveFolderWildcards, EveryFolderEntryLosesItsWildcardAndNothingElse) {
    struct Row {
        const char* in;
        const char* out;
    } rows[] = {
        {"\"a\" \"dir\\*.*\" \"b\" ", "\"a\" \"dir\" \"b\" "},
        {"*.*", "*.*"},
        {"\"x\\y\\*.*\" \"z\\*.*\" ", "\"x\\y\" \"z\" "},
        {"\"表\\*.*\" ", "\"表\" "},  // 表 ends in the byte 0x5C.
        {"", ""},
    };
    for (const Row& row : rows) {
        char out[64];
        EXPECT_TRUE(RemoveFolderWildcards(row.in, out, sizeof out)) << row.in;
        EXPECT_STREQ(out, row.out);
    }
    char small[4];
    EXPECT_FALSE(RemoveFolderWildcards("\"abcdef\" ", small, sizeof small));
    EXPECT_STREQ(small, "");
}

TEST_F(WritingDrivers, Yz1TestIsAFullCheck) {
    const std::string good = folder_->path() + "good.yz1";
    WriteWholeFile(good, "FAKE Yz1\n1 a\n");
    const std::string bad = folder_->path() + "bad.yz1";
    WriteWholeFile(bad, "not an archive\n");
    DialogRobot robot;
    robot.Answer(IDOK, "検査結果", "書庫は正常です");
    robot.Answer(IDOK, "検査結果", "書庫は異常です");
    DriverTable[FormatYz1]->Test(good.c_str());
    DriverTable[FormatYz1]->Test(bad.c_str());
    EXPECT_EQ(trace_->Calls("Yz1CheckArchive").back(), "Yz1CheckArchive\t" + bad + "\t2");
}

TEST_F(WritingDrivers, File777IsRecognisedByItsFirstBytesWhenTheToolIsThere) {
    const std::string signed777 = folder_->path() + "archive.dat";
    WriteWholeFile(signed777, "777 and then anything");
    const std::string other = folder_->path() + "other.777";
    WriteWholeFile(other, "77x");
    EXPECT_EQ(DetectFormatByContent(signed777.c_str(), 1), Format777);
    EXPECT_EQ(DriverTable[Format777]->Check(other.c_str(), 1), 0);

    std::vector<ArchiveEntry> entries(2);
    memset(entries.data(), 0x55, entries.size() * sizeof(ArchiveEntry));
    EXPECT_EQ(DriverTable[Format777]->List(signed777.c_str(), entries.data()), 1);
    EXPECT_STREQ(entries[0].fileName, "777の中身は現在取得不可能です");
    EXPECT_STREQ(entries[0].method, "-777-");
    EXPECT_EQ(entries[0].uncompressedSize, 0u);
    EXPECT_EQ(entries[0].compressedSize, 0u);

    DestroyDriverTable();
    ASSERT_TRUE(folder_->Remove("777.exe"));
    BuildDriverTable(nullptr);
    EXPECT_EQ(DriverTable[Format777]->Check(signed777.c_str(), 1), 0) << "no tool, no 777 archive";
}

TEST_F(WritingDrivers, Extract777RunsInTheDestinationAndPutsTheFolderBack) {
    const std::string archive = folder_->path() + "a.777";
    WriteWholeFile(archive, "777");
    const std::string destination = folder_->path() + "out\\";
    CreateDirectoryA(destination.c_str(), nullptr);
    SetCurrentDirectoryA(sources_.c_str());
    EXPECT_EQ(DriverTable[Format777]->Extract(archive.c_str(), destination.c_str(), "\"one\" "), 0);
    EXPECT_EQ(Received(), (Arguments{"x", archive}));
    EXPECT_STRCASEEQ(RanIn().c_str(), destination.c_str());
    EXPECT_STRCASEEQ(CurrentFolder().c_str(), sources_.c_str());

    // A destination that cannot be entered: nothing runs, the folder stays.
    DeleteFileA(record_.c_str());
    DialogRobot robot;
    robot.Answer(IDOK, "超警告");
    EXPECT_EQ(DriverTable[Format777]->Extract(archive.c_str(), (folder_->path() + "none\\").c_str(), "*.*"), 1);
    EXPECT_FALSE(Exists(record_));
    EXPECT_STRCASEEQ(CurrentFolder().c_str(), sources_.c_str());
}

TEST_F(WritingDrivers, Compress777PacksACopyInTheWorkFolder) {
    const std::string archive = folder_->path() + "new.777";
    SetCurrentDirectoryA(sources_.c_str());
    EXPECT_EQ(DriverTable[Format777]->Compress(archive.c_str(), "\"a.txt\" \"dir\\*.*\" "), 0);
    EXPECT_EQ(Received(), (Arguments{"a", "-mg", "-r", archive}));
    EXPECT_STRCASEEQ(RanIn().c_str(), WorkFolder);
    EXPECT_TRUE(Exists(std::string(WorkFolder) + "a.txt"));
    EXPECT_TRUE(Exists(std::string(WorkFolder) + "dir\\b.txt"));
}

}  // namespace

namespace {

TEST_F(WritingDrivers, GcaAnd777TestsSayTheyCannotTest) {
    const std::string archive = folder_->path() + "any.arc";
    for (int format : {FormatGca, Format777}) {
        DialogRobot robot;
        robot.Answer(IDOK, "お知らせ", "現在未対応です");
        DriverTable[format]->Test(archive.c_str());
        EXPECT_EQ(robot.Seen().size(), 1u) << format;
    }
    EXPECT_TRUE(trace_->Commands("UnGCA").empty()) << "no library command";
    EXPECT_FALSE(Exists(record_)) << "no tool ran";
}

}  // namespace

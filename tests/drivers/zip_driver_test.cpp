// The ZIP driver over the bundled ZIP libraries: the commands it sends, the
// self-extracting program made through its work folder, and archives of the
// reference tools (Info-ZIP zip and unzip, 7-Zip) read, tested and written.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/text.h"
#include "drivers/archive_driver.h"
#include "drivers/component_status.h"
#include "settings/settings.h"
#include "tests/drivers/driver_fixture.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/test_paths.h"

namespace {

const char* const ZipComponents[] = {"unzip32.dll", "Zip32j.dll", "zip32.dll",
                                     "Izip32j.dll", "Zcrypt32.dll", "Sfx32gui.dat"};

bool FileThere(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Quoted(const std::string& text) { return "'" + UnixPath(text) + "'"; }

// Starts a program and waits for it (at most a minute); its exit code, or -1.
int RunProgram(const std::string& commandLine) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
    else TerminateProcess(process.hProcess, 99);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

// Fills the ZIP libraries' password dialog (both edits) and presses OK;
// message boxes are closed with OK.
DialogHandler PasswordAnswer(const std::string& password, int* asked) {
    return [password, asked](HWND dialog) {
        HWND edit = GetDlgItem(dialog, 1002);
        if (!edit) return IDOK;
        ++*asked;
        SetWindowTextA(edit, password.c_str());
        if (HWND confirm = GetDlgItem(dialog, 1004)) SetWindowTextA(confirm, password.c_str());
        return IDOK;
    };
}

}  // namespace

class ZipDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder_.reset(new ComponentFolder("zip_driver_" + name));
        for (const char* component : ZipComponents)
            ASSERT_TRUE(CopyFileA((BuildBinFolder() + component).c_str(), (folder_->path() + component).c_str(),
                                  FALSE))
                << component;
        // Two files, one in a folder, and the archive b.zip of them made by Info-ZIP.
        source_ = folder_->path() + "source\\";
        CreateDirectoryA(source_.c_str(), nullptr);
        CreateDirectoryA((source_ + "sub").c_str(), nullptr);
        ASSERT_TRUE(WriteWholeFile(source_ + "a.txt", "hello\n"));
        ASSERT_TRUE(WriteWholeFile(source_ + "sub\\b.txt", "world, world\n"));
        archive_ = folder_->path() + "b.zip";
        ASSERT_EQ(RunUnixCommand("cd " + Quoted(source_) + " && zip -q -r " + Quoted(archive_) + " a.txt sub"), 0);
        savedSettings_ = Settings;
        CopyText(savedProgramFolder_, ProgramFolder);
        CopyText(ProgramFolder, folder_->path().c_str());
        Settings.BehaviourSettings.ShowResult = 0;
        Settings.BehaviourSettings.IgnoreFolders = 0;
        trace_.reset(new TraceFile(folder_->path() + "trace.txt"));
        BuildDriverTable(nullptr);
        driver_ = DriverTable[FormatZip];
    }
    void TearDown() override {
        DestroyDriverTable();
        Settings = savedSettings_;
        CopyText(ProgramFolder, savedProgramFolder_);
        trace_.reset();
        folder_.reset();
    }
    std::string WorkFolder() const { return folder_->path() + "_zip_tmp_"; }
    // The two files of the fixture below `folder`, compared with the sources.
    void ExpectFixtureFiles(const std::string& folder, const std::string& row) {
        std::string text;
        EXPECT_TRUE(ReadWholeFile(folder + "a.txt", &text)) << row;
        EXPECT_EQ(text, "hello\n") << row;
        text.clear();
        EXPECT_TRUE(ReadWholeFile(folder + "sub\\b.txt", &text)) << row;
        EXPECT_EQ(text, "world, world\n") << row;
    }

    std::unique_ptr<ComponentFolder> folder_;
    std::unique_ptr<TraceFile> trace_;
    std::string source_, archive_;
    SettingsRecord savedSettings_;
    char savedProgramFolder_[MAX_PATH];
    ArchiveDriver* driver_ = nullptr;
};

TEST_F(ZipDriverTest, CompressSendsLevelAndEncryptionSwitches) {
    struct Case {
        const char* name;
        uint8_t level;
        uint8_t encrypt;
        const char* switches;
    };
    const Case cases[] = {
        {"level 9 encrypted", 9, 1, "-r -S -v -e -9 "},
        {"level 0 plain", 0, 0, "-r -S -v -0 "},
        {"default level", 6, 0, "-r -S -v -6 "},
    };
    const std::string password = "Hush-42x";
    SetCurrentDirectoryA(source_.c_str());
    for (const Case& c : cases) {
        Settings.ArchiveOptions.ZipLevel = c.level;
        Settings.ArchiveOptions.ZipEncrypt = c.encrypt;
        std::string archive = folder_->path() + "made_" + std::to_string(c.level) + ".zip";
        std::string members = "\"a.txt\" \"sub\\*.*\" ";
        size_t before = trace_->Commands("Zip").size();
        int asked = 0;
        {
            DialogRobot robot;
            robot.AnswerEverything(PasswordAnswer(password, &asked));
            EXPECT_EQ(driver_->Compress(archive.c_str(), members.c_str()), 0) << c.name << robot.Describe();
            EXPECT_EQ(robot.Seen().size(), c.encrypt ? 1u : 0u) << c.name << ": only the password is asked, "
                                                                << robot.Describe();
        }
        std::vector<std::string> commands = trace_->Commands("Zip");
        ASSERT_EQ(commands.size(), before + 1) << c.name;
        EXPECT_EQ(commands.back(), std::string(c.switches) + "\"" + archive + "\" " + members) << c.name;
        EXPECT_EQ(asked, c.encrypt ? 1 : 0) << c.name;
        // Info-ZIP reads it back, with the password when it was encrypted.
        std::string out = folder_->path() + "out_" + std::to_string(c.level) + "\\";
        std::string unzip = "unzip -q " + std::string(c.encrypt ? "-P " + password + " " : "") + Quoted(archive) +
                            " -d " + Quoted(out);
        EXPECT_EQ(RunUnixCommand(unzip + " </dev/null >/dev/null 2>&1"), 0) << c.name;
        ExpectFixtureFiles(out, c.name);
        // And 7-Zip.
        std::string sevenOut = folder_->path() + "7z_out_" + std::to_string(c.level) + "\\";
        std::string sevenZip = "7zz x -bd -bso0 -bse0 " + std::string(c.encrypt ? "-p" + password + " " : "") +
                               Quoted(archive) + " -o" + Quoted(sevenOut);
        EXPECT_EQ(RunUnixCommand(sevenZip + " </dev/null"), 0) << c.name;
        ExpectFixtureFiles(sevenOut, std::string(c.name) + " (7-Zip)");
        if (c.encrypt) {
            EXPECT_NE(RunUnixCommand("unzip -q -P wrong " + Quoted(archive) + " -d " + Quoted(out + "x") +
                                     " </dev/null >/dev/null 2>&1"),
                      0)
                << c.name;
        }
    }
    std::string traced;
    ReadWholeFile(folder_->path() + "trace.txt", &traced);
    EXPECT_EQ(traced.find(password), std::string::npos) << "the password reached the trace";
}

TEST_F(ZipDriverTest, CompressedTreeExtractsIdenticallyWithInfoZipAnd7Zip) {
    // A tree with binary data, an empty file, an empty folder and a deep path.
    std::string tree = folder_->path() + "tree\\";
    ASSERT_EQ(RunUnixCommand("mkdir -p " + Quoted(tree) + "/deep/er/still && cd " + Quoted(tree) +
                             " && head -c 300000 /dev/urandom > random.bin && : > empty.txt && mkdir hollow" +
                             " && seq 1 50000 > deep/er/still/numbers.txt && cp /bin/true deep/er/tool"),
              0);
    std::string archive = folder_->path() + "tree.zip";
    Settings.ArchiveOptions.ZipLevel = 6;
    Settings.ArchiveOptions.ZipEncrypt = 0;
    SetCurrentDirectoryA(tree.c_str());
    ASSERT_EQ(driver_->Compress(archive.c_str(), "*.*"), 0);
    std::string out = folder_->path() + "tree_out";
    ASSERT_EQ(RunUnixCommand("unzip -q " + Quoted(archive) + " -d " + Quoted(out) + " </dev/null"), 0);
    EXPECT_EQ(RunUnixCommand("diff -r " + Quoted(tree) + " " + Quoted(out)), 0);
    EXPECT_EQ(RunUnixCommand("test -d " + Quoted(out) + "/hollow"), 0);
    EXPECT_EQ(RunUnixCommand("unzip -tq " + Quoted(archive) + " >/dev/null"), 0);
    std::string sevenOut = folder_->path() + "tree_7z";
    ASSERT_EQ(RunUnixCommand("7zz x -bd -bso0 " + Quoted(archive) + " -o" + Quoted(sevenOut) + " </dev/null"), 0);
    EXPECT_EQ(RunUnixCommand("diff -r " + Quoted(tree) + " " + Quoted(sevenOut)), 0);
    EXPECT_EQ(RunUnixCommand("7zz t -bd -bso0 " + Quoted(archive) + " </dev/null"), 0);
}

TEST_F(ZipDriverTest, ReferenceArchivesListTestAndExtract) {
    struct Case {
        const char* name;
        const char* command;  // Run in the source folder; %s is the archive.
    };
    const Case cases[] = {
        {"infozip", "zip -q -r %s a.txt sub"},
        {"infozip_stored", "zip -q -0 -r %s a.txt sub"},
        {"7zz", "7zz a -tzip -bd %s a.txt sub >/dev/null"},
    };
    for (const Case& c : cases) {
        std::string archive = folder_->path() + c.name + ".zip";
        char made[512];
        FormatText(made, sizeof made, c.command, Quoted(archive).c_str());
        ASSERT_EQ(RunUnixCommand("cd " + Quoted(source_) + " && " + made), 0) << c.name;

        EXPECT_NE(driver_->Check(archive.c_str(), 2), 0) << c.name;
        std::vector<ArchiveEntry> entries(8);
        int32_t count = driver_->List(archive.c_str(), entries.data());
        std::vector<std::string> names;
        for (int32_t i = 0; i < count; ++i) {
            std::string member = entries[i].fileName;
            for (char& ch : member)
                if (ch == '\\') ch = '/';
            names.push_back(member);
        }
        bool sawA = false, sawB = false;
        for (const std::string& member : names) {
            sawA |= member == "a.txt";
            sawB |= member == "sub/b.txt";
        }
        EXPECT_TRUE(sawA && sawB) << c.name << ": " << count << " entries";

        std::string report;
        DialogRobot robot;
        robot.AnswerEverything([&](HWND dialog) {
            report = WindowText(GetDlgItem(dialog, 1219));
            return IDOK;
        });
        driver_->Test(archive.c_str());
        ASSERT_EQ(robot.Seen().size(), 1u) << c.name << robot.Describe();
        EXPECT_EQ(trace_->Commands("UnZip").back(), "-t \"" + archive + "\"") << c.name;
        EXPECT_NE(report.find("a.txt"), std::string::npos) << c.name << ": " << report;
        EXPECT_NE(report.find("No errors detected"), std::string::npos) << c.name << ": " << report;

        std::string out = folder_->path() + c.name + "_out\\";
        CreateDirectoryA(out.c_str(), nullptr);
        EXPECT_EQ(driver_->Extract(archive.c_str(), out.c_str(), "*.*"), 0) << c.name;
        EXPECT_EQ(trace_->Commands("UnZip").back(), "-x1 \"" + archive + "\" \"" + out + "\" *.*") << c.name;
        ExpectFixtureFiles(out, c.name);

        // Without folders: both files land in the destination itself.
        Settings.BehaviourSettings.IgnoreFolders = 1;
        std::string flat = folder_->path() + c.name + "_flat\\";
        CreateDirectoryA(flat.c_str(), nullptr);
        EXPECT_EQ(driver_->Extract(archive.c_str(), flat.c_str(), "*.*"), 0) << c.name;
        EXPECT_EQ(trace_->Commands("UnZip").back(), "-j \"" + archive + "\" \"" + flat + "\" *.*") << c.name;
        EXPECT_TRUE(FileThere(flat + "a.txt") && FileThere(flat + "b.txt")) << c.name;
        Settings.BehaviourSettings.IgnoreFolders = 0;
    }
}

TEST_F(ZipDriverTest, HostileMemberNamesStayInsideTheDestination) {
    std::string hostile = folder_->path() + "hostile.zip";
    ASSERT_EQ(RunUnixCommand("python3 -c 'import sys, zipfile\n"
                             "z = zipfile.ZipFile(sys.argv[1], \"w\")\n"
                             "for n in (\"../evil.txt\", \"C:\\\\evil.txt\", \"sub/../../evil2.txt\"):\n"
                             "    z.writestr(zipfile.ZipInfo(n), b\"owned\")\n"
                             "z.close()' " +
                             Quoted(hostile)),
              0);
    std::string drive = "C:\\evil.txt";
    DeleteFileA(drive.c_str());
    std::string destination = folder_->path() + "inner\\dest\\";
    CreateDirectoryA((folder_->path() + "inner").c_str(), nullptr);
    CreateDirectoryA(destination.c_str(), nullptr);
    for (int ignoreFolders : {0, 1}) {
        Settings.BehaviourSettings.IgnoreFolders = ignoreFolders;
        DialogRobot robot;
        robot.Answer(IDOK, "警告");  // The library's warning about the names it cut down.
        driver_->Extract(hostile.c_str(), destination.c_str(), "*.*");
        std::string row = ignoreFolders ? "without folders" : "with folders";
        for (const std::string& outside :
             {folder_->path() + "inner\\evil.txt", folder_->path() + "evil.txt", folder_->path() + "evil2.txt",
              folder_->path() + "inner\\evil2.txt", drive})
            EXPECT_FALSE(FileThere(outside)) << row << ": " << outside;
    }
    DeleteFileA(drive.c_str());
}

TEST_F(ZipDriverTest, SelfExtractingProgramLandsInTheDestination) {
    std::string original;
    ASSERT_TRUE(ReadWholeFile(archive_, &original));
    std::string destination = folder_->path() + "programs\\";
    CreateDirectoryA(destination.c_str(), nullptr);
    ASSERT_TRUE(WriteWholeFile(destination + "b.exe", "an older file of the same name"));
    Settings.BehaviourSettings.ShowResult = 0;
    {
        DialogRobot robot;
        EXPECT_EQ(driver_->MakeSfx(archive_.c_str(), destination.c_str()), 0);
        EXPECT_TRUE(robot.Seen().empty()) << robot.Describe();
    }
    std::vector<std::string> commands = trace_->Commands("Zip");
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], "--sfx \"" + WorkFolder() + "\\b.zip\"");
    EXPECT_FALSE(FileThere(WorkFolder())) << "the work folder was left behind";
    std::string archiveAfter;
    ASSERT_TRUE(ReadWholeFile(archive_, &archiveAfter));
    EXPECT_TRUE(archiveAfter == original) << "the archive was changed";
    std::string program;
    ASSERT_TRUE(ReadWholeFile(destination + "b.exe", &program));
    ASSERT_GT(program.size(), original.size()) << "b.exe was not replaced by the program";
    EXPECT_EQ(program.compare(0, 2, "MZ"), 0);

    // The program extracts its members silently with -d.
    std::string out = folder_->path() + "sfx_out\\";
    EXPECT_EQ(RunProgram("\"" + destination + "b.exe\" -d \"" + out + "\""), 0);
    ExpectFixtureFiles(out, "b.exe -d");
    // Info-ZIP reads the program as a ZIP archive, too.
    EXPECT_EQ(RunUnixCommand("unzip -tq " + Quoted(destination + "b.exe") + " >/dev/null 2>&1"), 0);
}

TEST_F(ZipDriverTest, SelfExtractingWorkCopyNames) {
    struct Case {
        const char* name;
        const char* archiveName;
        const char* workCopy;
        const char* program;
    };
    const Case cases[] = {
        {"no point", "plain", "plain.zip", "plain.exe"},
        {"other extension", "data.bin", "data.zip", "data.exe"},
        {"two points", "v1.2.zip", "v1.2.zip", "v1.2.exe"},
        {"double-byte name", "\x95\x5C.zip", "\x95\x5C.zip", "\x95\x5C.exe"},  // 表: second byte 0x5C.
    };
    std::string destination = folder_->path() + "programs\\";
    CreateDirectoryA(destination.c_str(), nullptr);
    for (const Case& c : cases) {
        std::string archive = folder_->path() + c.archiveName;
        ASSERT_TRUE(CopyFileA(archive_.c_str(), archive.c_str(), FALSE)) << c.name;
        DialogRobot robot;
        EXPECT_EQ(driver_->MakeSfx(archive.c_str(), destination.c_str()), 0) << c.name << robot.Describe();
        EXPECT_EQ(trace_->Commands("Zip").back(), "--sfx \"" + WorkFolder() + "\\" + c.workCopy + "\"") << c.name;
        EXPECT_TRUE(FileThere(destination + c.program)) << c.name;
        EXPECT_FALSE(FileThere(WorkFolder())) << c.name;
    }
}

TEST_F(ZipDriverTest, SelfExtractingFailuresLeaveNoWorkFolder) {
    std::string destination = folder_->path() + "programs\\";
    CreateDirectoryA(destination.c_str(), nullptr);
    std::string notZip = folder_->path() + "broken.zip";
    ASSERT_TRUE(WriteWholeFile(notZip, "this is not a ZIP archive at all, only text"));

    {  // The archive cannot be copied to the work folder.
        DialogRobot robot;
        robot.AnswerEverything();
        EXPECT_EQ(driver_->MakeSfx((folder_->path() + "missing.zip").c_str(), destination.c_str()), 1);
        ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
        EXPECT_EQ(robot.Seen()[0].caption, "警告");
        EXPECT_EQ(robot.Seen()[0].text, "自己解凍書庫作成失敗!!\n作業ファイルの作成失敗");
        EXPECT_FALSE(FileThere(WorkFolder())) << "work copy failed";
    }
    {  // The library refuses the archive.
        DialogRobot robot;
        EXPECT_NE(driver_->MakeSfx(notZip.c_str(), destination.c_str()), 0);
        EXPECT_FALSE(FileThere(destination + "broken.exe"));
        EXPECT_FALSE(FileThere(WorkFolder())) << "library failed";
    }
    {  // The destination folder does not exist: the program cannot be copied there.
        DialogRobot robot;
        EXPECT_EQ(driver_->MakeSfx(archive_.c_str(), (folder_->path() + "nowhere\\").c_str()), 1);
        EXPECT_FALSE(FileThere(WorkFolder())) << "copy to the destination failed";
    }
    // An existing work folder with leftovers is reused and removed afterwards.
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    ASSERT_TRUE(WriteWholeFile(WorkFolder() + "\\leftover.txt", "old"));
    {
        DialogRobot robot;
        EXPECT_EQ(driver_->MakeSfx(archive_.c_str(), destination.c_str()), 0) << robot.Describe();
        EXPECT_FALSE(FileThere(WorkFolder())) << "reused work folder";
    }
    // Zip32j.dll removed while the program runs: named, nothing created.
    ASSERT_TRUE(folder_->Remove("Zip32j.dll"));
    for (int operation = 0; operation < 2; ++operation) {
        DialogRobot robot;
        robot.AnswerEverything();
        int32_t result = operation == 0 ? driver_->MakeSfx(archive_.c_str(), destination.c_str())
                                        : driver_->Compress((folder_->path() + "new.zip").c_str(), "*.*");
        const char* row = operation == 0 ? "MakeSfx" : "Compress";
        EXPECT_EQ(result, 1) << row;
        ASSERT_EQ(robot.Seen().size(), 1u) << row << robot.Describe();
        EXPECT_EQ(robot.Seen()[0].caption, "超警告") << row;
        EXPECT_EQ(robot.Seen()[0].text.compare(0, 13, "\"Zip32j.dll\"\n"), 0) << row << robot.Describe();
        EXPECT_FALSE(FileThere(WorkFolder())) << row;
    }
}

TEST_F(ZipDriverTest, DeletionRebuildDependsOnZip32) {
    // Deleting ZIP members goes by a rebuild that needs zip32.dll; the driver's
    // own DeleteMembers leaves the archive alone.
    EXPECT_TRUE(ComponentPresent(ComponentZip32));
    std::string before, after;
    ASSERT_TRUE(ReadWholeFile(archive_, &before));
    driver_->DeleteMembers(archive_.c_str(), "\"a.txt\" ");
    ASSERT_TRUE(ReadWholeFile(archive_, &after));
    EXPECT_TRUE(before == after);
    EXPECT_TRUE(trace_->Commands("Zip").empty() && trace_->Commands("UnZip").empty());

    DestroyDriverTable();
    ASSERT_TRUE(folder_->Remove("zip32.dll"));
    BuildDriverTable(nullptr);
    EXPECT_FALSE(ComponentPresent(ComponentZip32));
}

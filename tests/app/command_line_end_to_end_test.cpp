// Command lines given to Pakelo.exe, at start and through a second start.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "resources/pakelo/resource_ids.h"
#include "tests/app/settings_file_bytes.h"
#include "tests/support/foreign_dialogs.h"
#include "tests/support/program_runner.h"
#include "tests/support/remote_controls.h"
#include "tests/support/test_paths.h"

static const int Timeout = 20000;

static bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

static std::string Read(const std::string& path) {
    std::string contents;
    ReadWholeFile(path, &contents);
    return contents;
}

// A program folder with Pakelo.exe, the LZH library and a settings file, and
// beside it two LZH archives made by jlha: a.lzh (a.txt, sub\b.txt), b.lzh (c.txt).
class CommandLineRun : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        program_ = MakeProgramFolder("cl_" + name, {"Pakelo.exe", "unlha32.dll"});
        CreateDirectoryA((program_ + "config").c_str(), nullptr);
        settings_ = DefaultSettingsFileBytes();
        ASSERT_TRUE(WriteWholeFile(program_ + "config\\Pakelo.cfg", settings_));
        data_ = MakeScratchFolder("cl_data_" + name);
        std::string source = data_ + "source\\";
        CreateDirectoryA(source.c_str(), nullptr);
        CreateDirectoryA((source + "sub").c_str(), nullptr);
        ASSERT_TRUE(WriteWholeFile(source + "a.txt", "hello\n"));
        ASSERT_TRUE(WriteWholeFile(source + "sub\\b.txt", "world, world\n"));
        ASSERT_TRUE(WriteWholeFile(source + "c.txt", "third\n"));
        ASSERT_EQ(RunUnixCommand("cd '" + UnixPath(source) + "' && jlha a '" + UnixPath(data_ + "a.lzh") +
                                 "' a.txt sub/b.txt >/dev/null 2>&1 && jlha a '" + UnixPath(data_ + "b.lzh") +
                                 "' c.txt >/dev/null 2>&1"),
                  0);
    }

    // Starts Pakelo.exe with the arguments and waits for its end.
    int RunToEnd(const std::string& arguments) {
        RunningProgram pakelo;
        if (!StartProgram(program_ + "Pakelo.exe", arguments, &pakelo)) return -2;
        int code = WaitForProgramExit(&pakelo, Timeout);
        EXPECT_FALSE(FindProgramWindow(pakelo.processId, PakeloWindowClass));
        return code;
    }

    // Starts Pakelo.exe, waits for its message box, presses OK and waits for the end.
    int RunThroughMessage(const std::string& arguments, ForeignDialog* message) {
        RunningProgram pakelo;
        if (!StartProgram(program_ + "Pakelo.exe", arguments, &pakelo)) return -2;
        if (!WaitForForeignDialog(pakelo.processId, Timeout, message)) return -3;
        HWND main = FindProgramWindow(pakelo.processId, PakeloWindowClass);
        EXPECT_TRUE(main == nullptr || !IsWindowVisible(main)) << "no window is shown";
        PressForeignButton(*message, IDOK);
        return WaitForProgramExit(&pakelo, Timeout);
    }

    void ExpectSettingsUntouched() { EXPECT_EQ(Read(program_ + "config\\Pakelo.cfg"), settings_); }

    std::string program_, data_, settings_;
};

TEST_F(CommandLineRun, ExtractVerbPutsEachArchiveIntoItsOwnFolder) {
    struct Row {
        const char* name;
        const char* destinationSuffix;
    } rows[] = {{"with trailing backslash", "\\"}, {"without trailing backslash", ""}};
    for (const Row& row : rows) {
        std::string out = data_ + "out_" + std::to_string(row.destinationSuffix[0] != 0) + "\\";
        std::string destination = out.substr(0, out.size() - 1) + row.destinationSuffix;
        std::string arguments = "e# -m1 -o0 -n0 -d\"" + destination + "\" \"" + data_ + "a.lzh\" \"" + data_ + "b.lzh\"";
        EXPECT_EQ(RunToEnd(arguments), 1) << row.name;
        EXPECT_EQ(Read(out + "a\\a.txt"), "hello\n") << row.name;
        EXPECT_EQ(Read(out + "a\\sub\\b.txt"), "world, world\n") << row.name;
        EXPECT_EQ(Read(out + "b\\c.txt"), "third\n") << row.name;
        ExpectSettingsUntouched();
    }
}

// The automatic folder of archives whose name before the extension is made
// of points or blanks: the members land in a folder inside the destination,
// never in the destination's parent.
TEST_F(CommandLineRun, AutomaticFolderOfAnOddArchiveNameStaysInsideTheDestination) {
    struct Row {
        const char* archive;
        const char* folder;
    } rows[] = {{"...lzh", "__"}, {"..lzh", "_"}, {"....lzh", "___"}, {" .lzh", "_"}, {"a..lzh", "a_"}};
    int index = 0;
    for (const Row& row : rows) {
        std::string place = data_ + "place" + std::to_string(index++) + "\\";
        std::string out = place + "out\\";
        CreateDirectoryA(place.c_str(), nullptr);
        CreateDirectoryA(out.c_str(), nullptr);
        std::string archive = place + row.archive;
        ASSERT_TRUE(CopyFileA((data_ + "a.lzh").c_str(), archive.c_str(), FALSE)) << row.archive;
        EXPECT_EQ(RunToEnd("e# -m1 -o0 -n0 -d\"" + out + "\" \"" + archive + "\""), 1) << row.archive;
        EXPECT_EQ(Read(out + row.folder + "\\a.txt"), "hello\n") << row.archive;
        EXPECT_FALSE(Exists(place + "a.txt")) << row.archive << ": written beside the destination";
        EXPECT_FALSE(Exists(out + "a.txt")) << row.archive << ": no folder was made";
    }
}

// With a given destination the result window stays off; a member the library
// refuses still gets the warning with the library's report (a clean archive
// shows nothing: see the test above).
TEST_F(CommandLineRun, ExtractVerbWithAMemberThatCannotBeExtractedShowsTheReport) {
    std::string source = data_ + "broken_src\\";
    CreateDirectoryA(source.c_str(), nullptr);
    ASSERT_TRUE(WriteWholeFile(source + "good.txt", "good\n"));
    ASSERT_EQ(RunUnixCommand("cd '" + UnixPath(source) + "' && head -c 3000 /dev/urandom > bad.bin && jlha a '" +
                             UnixPath(data_ + "broken.lzh") + "' good.txt bad.bin >/dev/null 2>&1"),
              0);
    std::string archive = Read(data_ + "broken.lzh");
    ASSERT_GT(archive.size(), 200u);
    archive[archive.size() - 100] ^= 0x5A;  // Inside bad.bin's data, the last member's.
    ASSERT_TRUE(WriteWholeFile(data_ + "broken.lzh", archive));

    std::string out = data_ + "broken_out\\";
    ForeignDialog message;
    EXPECT_EQ(RunThroughMessage("e# -m1 -o0 -n0 -d\"" + out + "\" \"" + data_ + "broken.lzh\"", &message), 1);
    EXPECT_EQ(message.caption, "警告");
    EXPECT_NE(message.text.find("bad.bin"), std::string::npos) << message.text;
    EXPECT_NE(message.text.find("not extracted"), std::string::npos) << message.text;
    EXPECT_EQ(Read(out + "broken\\good.txt"), "good\n");
    EXPECT_FALSE(Exists(out + "broken\\bad.bin")) << "nothing half-written under the member's name";
}

TEST_F(CommandLineRun, DamagedArchiveToOpenVerbShowsTheMessageAndEnds) {
    std::string bad = data_ + "bad.lzh";
    ASSERT_TRUE(WriteWholeFile(bad, "this is not an archive, only some text"));
    ForeignDialog message;
    EXPECT_EQ(RunThroughMessage("o# \"" + bad + "\"", &message), 1);
    EXPECT_EQ(message.text, "このファイルは対応していない書庫か壊れてます");
    EXPECT_EQ(message.caption, bad);
    ExpectSettingsUntouched();
}

TEST_F(CommandLineRun, OpenVerbHandedToTheRunningInstance) {
    std::string bytes = settings_;
    bytes[SettingsFileMultiInstanceOffset] = 2;
    ASSERT_TRUE(WriteWholeFile(program_ + "config\\Pakelo.cfg", bytes));
    RunningProgram first;
    ASSERT_TRUE(StartProgram(program_ + "Pakelo.exe", "", &first));
    HWND window = WaitForProgramWindow(first, PakeloWindowClass, Timeout);
    ASSERT_TRUE(window);
    EXPECT_TRUE(ListViewRows(GetDlgItem(window, IDC_LIST_VIEW), 9).empty());

    RunningProgram second;
    ASSERT_TRUE(StartProgram(program_ + "Pakelo.exe", "o# \"" + data_ + "a.lzh\"", &second));
    EXPECT_EQ(WaitForProgramExit(&second, Timeout), 0);
    EXPECT_EQ(ListViewRows(GetDlgItem(window, IDC_LIST_VIEW), 9).size(), 2u) << "the running instance opened it";
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(CloseProgramWindow(&first, window, Timeout), 1);
}

TEST_F(CommandLineRun, CompressVerbWithDestinationMakesTheArchiveWithoutDialog) {
    std::string dir = data_ + "source";
    EXPECT_EQ(RunToEnd("c# -t0 -s0 -d\"" + dir + "\" \"" + dir + "\\a.txt\" \"" + dir + "\\sub\""), 1);
    ASSERT_TRUE(Exists(dir + "\\a.lzh"));
    std::string listing = data_ + "listing.txt";
    ASSERT_EQ(RunUnixCommand("lha l '" + UnixPath(dir + "\\a.lzh") + "' > '" + UnixPath(listing) + "' 2>&1"), 0);
    std::string text = Read(listing);
    EXPECT_NE(text.find("a.txt"), std::string::npos) << text;
    EXPECT_NE(text.find("b.txt"), std::string::npos) << text;
    EXPECT_EQ(text.find("c.txt"), std::string::npos) << text;
    ExpectSettingsUntouched();
}

// The ZIP libraries beside the program: c# makes x.zip from x.txt and all of
// sub (Info-ZIP tests it and lists exactly those), and e# gives back the files.
TEST_F(CommandLineRun, ZipThroughTheCompressAndExtractVerbs) {
    for (const char* file : {"unzip32.dll", "Zip32j.dll", "zip32.dll", "Izip32j.dll", "Zcrypt32.dll"})
        ASSERT_TRUE(AddBuiltFile(program_, file)) << file;
    std::string dir = data_ + "source";
    ASSERT_TRUE(WriteWholeFile(dir + "\\x.txt", "ex\n"));
    EXPECT_EQ(RunToEnd("c# -t1 -s0 -d\"" + dir + "\" \"" + dir + "\\x.txt\" \"" + dir + "\\sub\""), 1);
    std::string archive = dir + "\\x.zip";
    ASSERT_TRUE(Exists(archive));
    EXPECT_EQ(RunUnixCommand("unzip -tqq '" + UnixPath(archive) + "' >/dev/null 2>&1"), 0);
    std::string listing = data_ + "listing.txt";
    ASSERT_EQ(RunUnixCommand("unzip -Z1 '" + UnixPath(archive) + "' | sort > '" + UnixPath(listing) + "'"), 0);
    EXPECT_EQ(Read(listing), "sub/\nsub/b.txt\nx.txt\n");

    std::string out = data_ + "out\\";
    EXPECT_EQ(RunToEnd("e# -m1 -o0 -n0 -d\"" + out + "\" \"" + archive + "\""), 1);
    EXPECT_EQ(Read(out + "x\\x.txt"), "ex\n");
    EXPECT_EQ(Read(out + "x\\sub\\b.txt"), "world, world\n");
    EXPECT_FALSE(Exists(out + "x\\a.txt"));
    ExpectSettingsUntouched();
}

TEST_F(CommandLineRun, CompressVerbRefusals) {
    std::string dir = data_ + "source";
    struct Row {
        const char* name;
        std::string arguments;
        const char* text;  // nullptr: any message of the operation
    } rows[] = {
        {"format letter above the table", "c# -t< -s0 -d\"" + dir + "\" \"" + dir + "\\a.txt\"",
         "指定された圧縮形式では書庫を作成できません"},
        {"file outside the first file's folder",
         "c# -t0 -s0 -d\"" + dir + "\" \"" + dir + "\\sub\\b.txt\" \"" + dir + "\\a.txt\"",
         "圧縮するファイルはすべて最初のファイルと同じフォルダにある必要があります\nこのファイルは圧縮できません"},
    };
    for (const Row& row : rows) {
        ForeignDialog message;
        EXPECT_EQ(RunThroughMessage(row.arguments, &message), 1) << row.name;
        if (row.text) {
            EXPECT_EQ(message.text, row.text) << row.name;
        }
        EXPECT_FALSE(Exists(dir + "\\a.lzh")) << row.name;
        EXPECT_FALSE(Exists(dir + "\\sub\\b.lzh")) << row.name;
        EXPECT_FALSE(Exists(dir + "\\a.gca")) << row.name;
        ExpectSettingsUntouched();
    }
}

TEST_F(CommandLineRun, CompressVerbWithAFormatThatCannotCreateHere) {
    // No gcac.exe here: the run names what is missing, makes nothing and ends.
    std::string dir = data_ + "source";
    ForeignDialog message;
    EXPECT_EQ(RunThroughMessage("c# -t9 -s0 -d\"" + dir + "\" \"" + dir + "\\a.txt\"", &message), 1);
    EXPECT_EQ(message.caption, "超警告");
    EXPECT_EQ(message.text.compare(0, 11, "\"gcac.exe\"\n"), 0) << message.text;
    EXPECT_FALSE(Exists(dir + "\\a.gca"));
    EXPECT_FALSE(Exists(dir + "\\a.lzh"));
    ExpectSettingsUntouched();
}

TEST_F(CommandLineRun, TestVerbShowsTheLibrarysReport) {
    ForeignDialog report;
    EXPECT_EQ(RunThroughMessage("t# \"" + data_ + "a.lzh\"", &report), 1);
    EXPECT_EQ(report.caption, "処理結果");
    ExpectSettingsUntouched();
}

TEST_F(CommandLineRun, RecompressVerbAsksTheNameAndMakesNothingWhenCancelled) {
    RunningProgram pakelo;
    ASSERT_TRUE(StartProgram(program_ + "Pakelo.exe", "r# \"" + data_ + "a.lzh\"", &pakelo));
    ForeignDialog dialog;
    ASSERT_TRUE(WaitForForeignDialog(pakelo.processId, Timeout, &dialog));
    EXPECT_EQ(dialog.text, "") << "the compression dialog, not a message: " << dialog.caption;
    PressForeignButton(dialog, IDCANCEL);
    EXPECT_EQ(WaitForProgramExit(&pakelo, Timeout), 1);
    EXPECT_EQ(GetFileAttributesA((program_ + "tmp").c_str()), INVALID_FILE_ATTRIBUTES) << "the work folder is gone";
    ExpectSettingsUntouched();
}

TEST_F(CommandLineRun, VerbWithoutFileEndsAtOnce) {
    EXPECT_EQ(RunToEnd("t# "), 1);
    EXPECT_EQ(RunToEnd("e# -m1"), 1);
    ExpectSettingsUntouched();
}

// Offsets of behaviour fields in the settings file.
constexpr size_t ExtractPlaceOffset = 94, CompressPlaceOffset = 95, AutoFolderOffset = 96, OpenAfterOffset = 97,
                 ShellOpenOffset = 100, CompressFormatOffset = 101, ShowResultOffset = 106;

TEST_F(CommandLineRun, PlainListsByShellOpenAction) {
    std::string source = data_ + "source\\";
    std::string bytes = settings_;
    bytes[ExtractPlaceOffset] = 2;   // The archive's folder.
    bytes[CompressPlaceOffset] = 2;  // The first source's folder.
    bytes[AutoFolderOffset] = 1;
    bytes[OpenAfterOffset] = 0;
    bytes[CompressFormatOffset] = 0;
    bytes[ShowResultOffset] = 0;

    bytes[ShellOpenOffset] = 1;  // One archive is extracted.
    ASSERT_TRUE(WriteWholeFile(program_ + "config\\Pakelo.cfg", bytes));
    EXPECT_EQ(RunToEnd("\"" + data_ + "b.lzh\""), 1);
    EXPECT_EQ(Read(data_ + "b\\c.txt"), "third\n");

    bytes[ShellOpenOffset] = 3;  // Each file is compressed on its own, an archive too.
    ASSERT_TRUE(WriteWholeFile(program_ + "config\\Pakelo.cfg", bytes));
    EXPECT_EQ(RunToEnd("\"" + source + "a.txt\" \"" + source + "c.txt\""), 1);
    EXPECT_TRUE(Exists(source + "a.lzh"));
    EXPECT_TRUE(Exists(source + "c.lzh"));

    // A second file outside the first one's folder (here its parent) is
    // refused before anything is made.
    ASSERT_TRUE(WriteWholeFile(data_ + "other.txt", "outside\n"));
    DeleteFileA((source + "c.lzh").c_str());
    ForeignDialog message;
    EXPECT_EQ(RunThroughMessage("\"" + source + "c.txt\" \"" + data_ + "other.txt\"", &message), 1);
    EXPECT_EQ(message.text,
              "圧縮するファイルはすべて最初のファイルと同じフォルダにある必要があります\nこのファイルは圧縮できません");
    EXPECT_FALSE(Exists(source + "c.lzh"));
    EXPECT_FALSE(Exists(data_ + "other.lzh"));
    EXPECT_EQ(Read(program_ + "config\\Pakelo.cfg"), bytes);
}

TEST_F(CommandLineRun, CompressVerbWithoutDestinationAsksThroughTheDialog) {
    std::string dir = data_ + "source";
    RunningProgram pakelo;
    ASSERT_TRUE(StartProgram(program_ + "Pakelo.exe", "c# -t0 -s0 \"" + dir + "\\a.txt\"", &pakelo));
    ForeignDialog dialog;
    ASSERT_TRUE(WaitForForeignDialog(pakelo.processId, Timeout, &dialog));
    EXPECT_EQ(dialog.text, "") << "the compression dialog, not a message: " << dialog.caption;
    PressForeignButton(dialog, IDCANCEL);
    EXPECT_EQ(WaitForProgramExit(&pakelo, Timeout), 1);
    EXPECT_FALSE(Exists(dir + "\\a.lzh"));
    ExpectSettingsUntouched();
}

// résumé.lzh (a.lzh's members) beside resume.lzh (b.lzh's), named in the UTF-16
// command line as Explorer passes it. Best fit would turn the name into
// resume.lzh; Pakelo extracts résumé.lzh through its short name, and refuses a
// name it cannot spell at all with a message naming it.
TEST_F(CommandLineRun, ANameOutsideTheCodePageNeverTakesItsLookAlike) {
    std::wstring accented = Widen(data_) + L"r\u00E9sum\u00E9.lzh";
    ASSERT_TRUE(CopyFileW(Widen(data_ + "a.lzh").c_str(), accented.c_str(), FALSE));
    ASSERT_TRUE(CopyFileA((data_ + "b.lzh").c_str(), (data_ + "resume.lzh").c_str(), FALSE));
    std::string out = data_ + "out\\";
    RunningProgram pakelo;
    ASSERT_TRUE(StartProgramW(program_ + "Pakelo.exe", L"e# -m0 -o0 -n0 -d\"" + Widen(out) + L"\" \"" + accented + L"\"",
                              &pakelo));
    EXPECT_EQ(WaitForProgramExit(&pakelo, Timeout), 1);
    EXPECT_EQ(Read(out + "a.txt"), "hello\n");
    EXPECT_FALSE(Exists(out + "c.txt")) << "resume.lzh was extracted";

    // A destination folder that does not exist has no short name either.
    ForeignDialog message;
    ASSERT_TRUE(StartProgramW(program_ + "Pakelo.exe",
                              L"e# -m0 -o0 -n0 -d\"" + Widen(data_) + L"caf\u00E9\\\" \"" + accented + L"\"", &pakelo));
    ASSERT_TRUE(WaitForForeignDialog(pakelo.processId, Timeout, &message));
    EXPECT_EQ(message.caption, "お詫び");
    EXPECT_NE(message.text.find(data_), std::string::npos) << message.text;
    PressForeignButton(message, IDOK);
    EXPECT_EQ(WaitForProgramExit(&pakelo, Timeout), 1);
    EXPECT_FALSE(Exists(data_ + "cafe")) << "the look-alike folder was made";
    ExpectSettingsUntouched();
}

// RAR archives through Pakelo.exe's command line with the bundled unrar32.dll:
// e# extracts fixture archives made by other programs (solid, multi-volume)
// into a folder per archive, t# shows the library's test report, o# lists them.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "resources/pakelo/resource_ids.h"
#include "tests/support/foreign_dialogs.h"
#include "tests/support/message_pump.h"
#include "tests/support/program_runner.h"
#include "tests/support/remote_controls.h"
#include "tests/support/test_paths.h"

namespace {

const int Timeout = 20000;

std::string RarFixture(const std::string& name) {
    std::string folder = "Z:" RAR_FIXTURE_DIR;
    for (char& c : folder)
        if (c == '/') c = '\\';
    return folder + name;
}

std::string Read(const std::string& path) {
    std::string contents;
    ReadWholeFile(path, &contents);
    return contents;
}

int RunToEnd(const std::string& program, const std::string& arguments) {
    RunningProgram pakelo;
    if (!StartProgram(program + "Pakelo.exe", arguments, &pakelo)) return -2;
    return WaitForProgramExit(&pakelo, Timeout);
}

}  // namespace

TEST(RarCommandLine, ExtractVerbReadsSolidAndMultiVolumeArchives) {
    std::string program = MakeProgramFolder("cl_rar", {"Pakelo.exe", "unrar32.dll"});
    std::string out = MakeScratchFolder("cl_rar_out");
    struct Row {
        const char* archive;
        const char* file;  // Below out\<archive name>\.
        size_t size;
    } rows[] = {
        {"test_read_format_rar5_solid.rar", "test_read_format_rar5_solid\\test6.bin", 4096},
        {"test_read_format_rar5_multiarchive.part01.rar",
         "test_read_format_rar5_multiarchive.part01\\home\\antek\\temp\\build\\unrar5\\libarchive\\bin\\bsdtar_test",
         365672},
        {"test_read_format_rar5_stored.rar", "test_read_format_rar5_stored\\helloworld.txt", 29},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(RunToEnd(program, "e# -m1 -o0 -n0 -d\"" + out + "\" \"" + RarFixture(row.archive) + "\""), 1)
            << row.archive;
        EXPECT_EQ(Read(out + row.file).size(), row.size) << row.archive;
    }
}

TEST(RarCommandLine, TestVerbShowsTheReportAndOpenVerbListsTheMembers) {
    std::string program = MakeProgramFolder("cl_rar_open", {"Pakelo.exe", "unrar32.dll"});
    struct Row {
        const char* archive;
        const char* member;  // One name the list must show.
    } rows[] = {
        {"test_read_format_rar5_stored.rar", "helloworld.txt"},
        {"test_read_format_rar5_solid.rar", "test6.bin"},
        {"test_read_format_rar.rar", "test.txt"},
    };
    for (const Row& row : rows) {
        RunningProgram tester;
        ASSERT_TRUE(StartProgram(program + "Pakelo.exe", "t# \"" + RarFixture(row.archive) + "\"", &tester));
        ForeignDialog report;
        ASSERT_TRUE(WaitForForeignDialog(tester.processId, Timeout, &report)) << row.archive;
        EXPECT_EQ(report.caption, "処理結果") << row.archive;
        PressForeignButton(report, IDOK);
        EXPECT_EQ(WaitForProgramExit(&tester, Timeout), 1) << row.archive;

        RunningProgram viewer;
        ASSERT_TRUE(StartProgram(program + "Pakelo.exe", "o# \"" + RarFixture(row.archive) + "\"", &viewer));
        HWND window = WaitForProgramWindow(viewer, PakeloWindowClass, Timeout);
        ASSERT_TRUE(window) << row.archive;
        bool shown = WaitFor(
            [&] {
                for (const auto& cells : ListViewRows(GetDlgItem(window, IDC_LIST_VIEW), 1))
                    if (!cells.empty() && cells[0] == row.member) return true;
                return false;
            },
            Timeout);
        EXPECT_TRUE(shown) << row.archive;
        EXPECT_EQ(CloseProgramWindow(&viewer, window, Timeout), 1) << row.archive;
    }
}

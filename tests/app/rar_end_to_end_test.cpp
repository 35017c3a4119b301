// RAR archives through Pakelo.exe's command line with the bundled unrar32.dll:
// e# extracts fixture archives made by other programs (solid, multi-volume)
// into a folder per archive, t# shows the library's test report, o# lists them.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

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

uint32_t Crc32(const std::string& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : data) {
        crc ^= c;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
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

// The library's password dialog comes up over Pakelo's extraction, for data
// and for encrypted headers alike, once; the password typed there extracts
// every member, and a cancel leaves nothing.
TEST(RarCommandLine, ExtractVerbAsksForThePasswordOfAnEncryptedArchive) {
    std::string program = MakeProgramFolder("cl_rar_password", {"Pakelo.exe", "unrar32.dll"});
    const std::map<std::string, uint32_t> abcd = {
        {"a.txt", 0xEE5A6E55}, {"b.txt", 0xA9FA1485}, {"c.txt", 0x949A3D35}, {"d.txt", 0x26BAE125}};
    struct Row {
        const char* archive;
        bool answer;  // false: the dialog is cancelled.
    } rows[] = {
        {"test_read_format_rar4_solid_encrypted", true},
        {"test_read_format_rar5_encrypted_filenames", true},
        {"test_read_format_rar5_solid_encrypted", false},
    };
    for (const Row& row : rows) {
        std::string out = MakeScratchFolder("cl_rar_password_out");
        RunningProgram pakelo;
        std::string archive = RarFixture(std::string(row.archive) + ".rar");
        ASSERT_TRUE(StartProgram(program + "Pakelo.exe", "e# -m1 -o0 -n0 -d\"" + out + "\" \"" + archive + "\"", &pakelo));
        ForeignDialog dialog;
        ASSERT_TRUE(WaitForForeignDialog(pakelo.processId, Timeout, &dialog)) << row.archive;
        EXPECT_EQ(dialog.caption, "パスワード") << row.archive;
        if (row.answer) {
            SendMessageA(GetDlgItem(dialog.window, 1002), WM_SETTEXT, 0, (LPARAM) "password");
            PressForeignButton(dialog, IDOK);
        } else {
            PressForeignButton(dialog, IDCANCEL);
        }
        HWND asked = dialog.window;
        ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(asked); }, Timeout)) << row.archive;
        // No second password (the listing before the extraction opened the
        // encrypted names with it) and, after a password was given, no warning.
        std::vector<std::string> later;
        while (WaitForForeignDialog(pakelo.processId, 2000, &dialog)) {
            later.push_back(dialog.caption + ": " + dialog.text);
            HWND shown = dialog.window;
            PressForeignButton(dialog, IDCANCEL);
            WaitFor([&] { return !IsWindowVisible(shown); }, Timeout);
        }
        EXPECT_EQ(WaitForProgramExit(&pakelo, Timeout), 1) << row.archive;
        for (const auto& file : abcd) {
            std::string path = out + row.archive + "\\" + file.first;
            if (row.answer) {
                EXPECT_EQ(Crc32(Read(path)), file.second) << path;
            } else {
                EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << path;
            }
        }
        if (row.answer) {
            EXPECT_TRUE(later.empty()) << row.archive << ": " << (later.empty() ? "" : later[0]);
        }
        for (const std::string& shown : later) EXPECT_NE(shown.find("パスワード"), 0u) << row.archive << ": asked again";
    }
}

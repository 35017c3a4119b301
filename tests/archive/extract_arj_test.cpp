// ARJ archives made by Debian's arj through Pakelo's own operations: opened
// into the views and extracted with the bundled unarj32j.dll, giving back the
// tree that went in; every method, folders, Shift-JIS names, a garbled
// archive, a volume set and a self-extracting program.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "archive/archive_operations.h"
#include "archive/current_archive.h"
#include "archive/extract.h"
#include "drivers/formats.h"
#include "settings/settings.h"
#include "tests/archive/extract_fixture.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/test_paths.h"

namespace {

std::string Quoted(const std::string& windowsPath) { return "'" + UnixPath(windowsPath) + "'"; }

std::string Repeated(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += line + std::to_string(i) + "\r\n";
    return text;
}

bool Listed(const std::string& name) {
    for (int i = 0; i < CurrentArchive.EntryCount; ++i) {
        std::string listed = EntryTable[i].fileName;
        for (char& c : listed)
            if (c == '/') c = '\\';
        if (listed == name) return true;
    }
    return false;
}

class ArjExtraction : public ExtractSession {};

}  // namespace

TEST_F(ArjExtraction, ArchivesOfArjOpenAndExtractToTheTreeThatWentIn) {
    const FileTree tree = {{"text.txt", Repeated("a line of compressible text, number ", 3000)},
                           {"sub\\", ""},
                           {"sub\\deep.txt", "deep"},
                           {"hollow\\", ""}};
    std::string source = folder + "src\\";
    CreateDirectoryA(source.c_str(), nullptr);
    ASSERT_TRUE(WriteTree(source, tree));
    ASSERT_EQ(RunUnixCommand("head -c 80000 /dev/urandom > " + Quoted(source + "noise.bin")), 0);
    FileTree withNoise = tree;
    ASSERT_TRUE(ReadWholeFile(source + "noise.bin", &withNoise["noise.bin"]));

    // Shift-JIS names as raw bytes on the Unix side (表ソ.txt and the folder 能,
    // every second byte 0x5C), written in hexadecimal so that no backslash
    // reaches the shell. Wine cannot see such names, so the folder is emptied here.
    std::string sjis = folder + "sjis\\";
    ASSERT_EQ(RunUnixCommand("rm -rf " + Quoted(sjis) + " && mkdir " + Quoted(sjis) + " && cd " + Quoted(sjis) +
                             " && printf sjis > \"$(echo 955c835c2e747874 | xxd -r -p)\"" +
                             " && d=\"$(echo 945c | xxd -r -p)\" && mkdir \"$d\" && printf inner > \"$d/$(echo 955c | xxd -r -p).txt\""),
              0);
    const FileTree sjisTree = {{"表ソ.txt", "sjis"}, {"能\\", ""}, {"能\\表.txt", "inner"}};

    struct Row {
        const char* name;
        const char* command;  // Run in the scratch folder; %s is the archive without extension.
        const char* extension;
        const char* password;
        const FileTree* expected;
        const char* listedName;
    };
    const Row rows[] = {
        {"stored", "cd src && arj a -y -r -a1 -m0 %s", ".arj", "", &withNoise, "sub\\deep.txt"},
        {"method 1", "cd src && arj a -y -r -a1 -m1 %s", ".arj", "", &withNoise, "text.txt"},
        {"method 4", "cd src && arj a -y -r -a1 -m4 %s", ".arj", "", &withNoise, "noise.bin"},
        {"Shift-JIS names", "cd sjis && arj a -y -r -a1 -m2 %s", ".arj", "", &sjisTree, "能\\表.txt"},
        {"garbled", "cd src && arj a -y -r -a1 -m3 -gHush-42x %s", ".arj", "Hush-42x", &withNoise, "text.txt"},
        {"volumes", "cd src && arj a -y -r -a1 -m1 -v40K %s", ".arj", "", &withNoise, "noise.bin"},
        {"self-extracting", "cd src && arj a -y -r -a1 -je -m1 %s.exe", ".exe", "", &withNoise, "sub\\deep.txt"},
    };
    int index = 0;
    for (const Row& row : rows) {
        std::string base = folder + "case" + std::to_string(++index);
        std::string archive = base + row.extension;
        char command[512];
        snprintf(command, sizeof command, row.command, Quoted(base).c_str());
        ASSERT_EQ(RunUnixCommand("cd " + Quoted(folder) + " && " + command + " >/dev/null 2>&1"), 0) << row.name;
        if (GetFileAttributesA(archive.c_str()) == INVALID_FILE_ATTRIBUTES)
            MoveFileA((base + ".arj").c_str(), archive.c_str());

        Open(archive);
        ASSERT_EQ(CurrentArchive.FormatId, FormatArj) << row.name;
        EXPECT_TRUE(Listed(row.listedName)) << row.name << ": " << CurrentArchive.EntryCount << " members";

        int asked = 0;
        std::string out = folder + "out" + std::to_string(index) + "\\";
        {
            DialogRobot robot;
            robot.AnswerEverything([&](HWND dialog) {
                if (HWND edit = GetDlgItem(dialog, 1002)) {
                    ++asked;
                    SetWindowTextA(edit, row.password);
                }
                return IDOK;
            });
            EXPECT_EQ(ExtractMembers(window, "*.*", 0, out.c_str()), 1) << row.name << " " << robot.Describe();
            EXPECT_EQ(robot.Seen().size(), row.password[0] ? 1u : 0u) << row.name << ": " << robot.Describe();
        }
        EXPECT_TRUE(TreeEquals(out, *row.expected)) << row.name;
        EXPECT_EQ(asked, row.password[0] ? 1 : 0) << row.name;
    }
}

// ZIP archives of other tools through Pakelo's own operations: opened into the
// views, tested and extracted with the bundled ZIP libraries, giving back the
// tree that went in; and hostile member names, which must not write anything
// outside the destination.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "archive/archive_operations.h"
#include "archive/current_archive.h"
#include "archive/extract.h"
#include "common/file_utils.h"
#include "drivers/formats.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "tests/archive/extract_fixture.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/test_paths.h"
#include "tests/support/zip_fixtures.h"

namespace {

std::string Quoted(const std::string& windowsPath) { return "'" + UnixPath(windowsPath) + "'"; }

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Repeated(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += line + std::to_string(i) + "\r\n";
    return text;
}

// The members as the views hold them, with Windows separators.
std::vector<std::string> ListedNames() {
    std::vector<std::string> names;
    for (int i = 0; i < CurrentArchive.EntryCount; ++i) {
        std::string name = EntryTable[i].fileName;
        for (char& c : name)
            if (c == '/') c = '\\';
        names.push_back(name);
    }
    return names;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& listed : names)
        if (listed == name) return true;
    return false;
}

// Answers the ZIP libraries' password dialog with `password` (or, when
// `sequence` is given, with its answers in turn; an empty one or the end of
// the list presses Cancel) and keeps the text of the result window; other
// windows get OK.
struct Answers {
    std::string password;
    std::vector<std::string> sequence;
    int passwordsAsked = 0;
    std::string report;

    DialogHandler Handler() {
        return [this](HWND dialog) {
            if (HWND edit = GetDlgItem(dialog, 1002)) {
                size_t index = static_cast<size_t>(passwordsAsked++);
                std::string answer = sequence.empty() ? password : index < sequence.size() ? sequence[index] : "";
                if (answer.empty()) return IDCANCEL;
                SetWindowTextA(edit, answer.c_str());
                if (HWND confirm = GetDlgItem(dialog, 1004)) SetWindowTextA(confirm, answer.c_str());
                return IDOK;
            }
            char text[8192] = "";
            GetDlgItemTextA(dialog, IDC_SHARED_EDIT, text, sizeof text);
            report += text;
            return IDOK;
        };
    }
};

class ZipExtraction : public ExtractSession {};

}  // namespace

TEST_F(ZipExtraction, ArchivesOfOtherToolsOpenTestAndExtractToTheTreeThatWentIn) {
    const FileTree tree = {{"text.txt", Repeated("a line of compressible text, number ", 4000)},
                           {"sub\\", ""},
                           {"sub\\deep.txt", "deep"},
                           {"hollow\\", ""}};
    std::string source = folder + "src\\";
    CreateDirectoryA(source.c_str(), nullptr);
    ASSERT_TRUE(WriteTree(source, tree));
    ASSERT_EQ(RunUnixCommand("head -c 60000 /dev/urandom > " + Quoted(source + "noise.bin")), 0);
    FileTree withNoise = tree;
    ASSERT_TRUE(ReadWholeFile(source + "noise.bin", &withNoise["noise.bin"]));

    // Shift-JIS names as raw bytes on the Unix side, stored unchanged by
    // Info-ZIP in the C locale: 表ソ.txt and the folder 能 (every second byte
    // is 0x5C). The bytes are given in hexadecimal: no backslash reaches the
    // shell. Such names are not valid UTF-8, so Wine cannot see them and the
    // scratch folder's clean-up leaves them: the folder is emptied here.
    std::string sjis = folder + "sjis\\";
    ASSERT_EQ(RunUnixCommand("rm -rf " + Quoted(sjis) + " && mkdir " + Quoted(sjis) + " && cd " + Quoted(sjis) +
                             " && printf sjis > \"$(echo 955c835c2e747874 | xxd -r -p)\"" +
                             " && d=\"$(echo 945c | xxd -r -p)\" && mkdir \"$d\" && printf inner > \"$d/$(echo 955c | xxd -r -p).txt\""),
              0);
    const FileTree sjisTree = {{"表ソ.txt", "sjis"}, {"能\\", ""}, {"能\\表.txt", "inner"}};

    struct Row {
        const char* name;
        const char* command;  // Run in the folder; %s is the archive.
        const char* password;
        const FileTree* expected;
        const char* listedName;  // A member the views must show.
        bool ae1 = false;        // 7-Zip writes AE-2; AE-1 is made from it.
    };
    const Row rows[] = {
        {"Info-ZIP deflated", "cd src && zip -qr -6 %s .", "", &withNoise, "sub\\deep.txt"},
        {"Info-ZIP stored", "cd src && zip -qr -0 %s .", "", &withNoise, "noise.bin"},
        {"Info-ZIP encrypted", "cd src && zip -qr -P Hush-42x %s .", "Hush-42x", &withNoise, "text.txt"},
        {"Info-ZIP Shift-JIS names", "cd sjis && LANG=C LC_ALL=C zip -qr %s .", "", &sjisTree, "能\\表.txt"},
        {"7-Zip deflated", "cd src && 7zz a -tzip -bd -bso0 %s .", "", &withNoise, "sub\\deep.txt"},
        {"7-Zip encrypted", "cd src && 7zz a -tzip -bd -bso0 -pHush-42x %s .", "Hush-42x", &withNoise, "noise.bin"},
        {"7-Zip ZipCrypto", "cd src && 7zz a -tzip -bd -bso0 -mem=ZipCrypto -pHush-42x %s .", "Hush-42x", &withNoise,
         "text.txt"},
        {"7-Zip AES-128", "cd src && 7zz a -tzip -bd -bso0 -mem=AES128 -pHush-42x %s .", "Hush-42x", &withNoise, "noise.bin"},
        {"7-Zip AES-256 (AE-2)", "cd src && 7zz a -tzip -bd -bso0 -mem=AES256 -pHush-42x %s .", "Hush-42x", &withNoise,
         "sub\\deep.txt"},
        {"7-Zip AES-256 (AE-1)", "cd src && 7zz a -tzip -bd -bso0 -mem=AES256 -pHush-42x %s .", "Hush-42x", &withNoise,
         "text.txt", true},
        {"7-Zip Deflate64", "cd src && 7zz a -tzip -bd -bso0 -mm=Deflate64 %s .", "", &withNoise, "text.txt"},
    };
    int index = 0;
    for (const Row& row : rows) {
        std::string archive = folder + "case" + std::to_string(++index) + ".zip";
        char command[512];
        snprintf(command, sizeof command, row.command, Quoted(archive).c_str());
        ASSERT_EQ(RunUnixCommand("cd " + Quoted(folder) + " && " + command), 0) << row.name;
        if (row.ae1) {
            std::string bytes;
            ASSERT_TRUE(ReadWholeFile(archive, &bytes));
            std::map<std::string, std::string> contents;
            for (const auto& [name, content] : *row.expected) {
                std::string stored = name;
                for (char& c : stored)
                    if (c == '\\') c = '/';
                contents[stored] = content;
            }
            ASSERT_TRUE(ConvertAesToAe1(&bytes, contents)) << row.name;
            ASSERT_TRUE(WriteWholeFile(archive, bytes));
        }

        Open(archive);
        ASSERT_EQ(CurrentArchive.FormatId, FormatZip) << row.name;
        std::vector<std::string> names = ListedNames();
        EXPECT_TRUE(Contains(names, row.listedName)) << row.name << ": " << names.size() << " members";

        Answers answers{row.password};
        {
            DialogRobot robot;
            robot.AnswerEverything(answers.Handler());
            TestArchive(window);
            EXPECT_EQ(robot.Seen().size(), row.password[0] ? 2u : 1u) << row.name << ": " << robot.Describe();
        }
        EXPECT_NE(answers.report.find("No errors detected"), std::string::npos) << row.name << ": " << answers.report;

        std::string out = folder + "out" + std::to_string(index) + "\\";
        {
            DialogRobot robot;
            robot.AnswerEverything(answers.Handler());
            EXPECT_EQ(ExtractMembers(window, "*.*", 0, out.c_str()), 1) << row.name << " " << robot.Describe();
            EXPECT_EQ(robot.Seen().size(), row.password[0] ? 1u : 0u) << row.name << ": " << robot.Describe();
        }
        EXPECT_TRUE(TreeEquals(out, *row.expected)) << row.name;
        // Test and extraction ask once each, and only for encrypted archives.
        EXPECT_EQ(answers.passwordsAsked, row.password[0] ? 2 : 0) << row.name;
    }
}

TEST_F(ZipExtraction, WrongAndCancelledPasswordsWriteNothing) {
    std::string source = folder + "src\\";
    CreateDirectoryA(source.c_str(), nullptr);
    const FileTree tree = {{"a.txt", Repeated("first member ", 500)}, {"b.txt", Repeated("second member ", 500)},
                           {"c.txt", Repeated("third member ", 500)}};
    ASSERT_TRUE(WriteTree(source, tree));
    struct Row {
        const char* name;
        const char* method;
        std::vector<std::string> answers;
        int asked;  // Prompts for the whole extraction of three members.
    };
    const Row rows[] = {
        {"AES-256, three wrong passwords", "AES256", {"bad1", "bad2", "bad3", "Hush-42x"}, 3},
        {"AES-256, cancelled", "AES256", {""}, 1},
        {"ZipCrypto, three wrong passwords", "ZipCrypto", {"bad1", "bad2", "bad3", "Hush-42x"}, 3},
        {"ZipCrypto, wrong then cancelled", "ZipCrypto", {"bad1", ""}, 2},
    };
    int index = 0;
    for (const Row& row : rows) {
        std::string archive = folder + "crypt" + std::to_string(++index) + ".zip";
        ASSERT_EQ(RunUnixCommand("cd " + Quoted(source) + " && 7zz a -tzip -bd -bso0 -mem=" + row.method + " -pHush-42x " +
                                 Quoted(archive) + " a.txt b.txt c.txt"),
                  0);
        Open(archive);
        ASSERT_EQ(CurrentArchive.EntryCount, 3) << row.name;
        Answers answers;
        answers.sequence = row.answers;
        std::string out = folder + "out" + std::to_string(index) + "\\";
        {
            DialogRobot robot;
            robot.AnswerEverything(answers.Handler());
            ExtractMembers(window, "*.*", 0, out.c_str());
            // The prompts, then the failure is reported.
            ASSERT_EQ(robot.Seen().size(), (size_t)row.asked + 1) << row.name << ": " << robot.Describe();
            EXPECT_EQ(robot.Seen().back().caption, "警告") << row.name;
            EXPECT_EQ(robot.Seen().back().text.rfind("処理中にエラーが発生しました", 0), 0u) << row.name;
        }
        EXPECT_EQ(answers.passwordsAsked, row.asked) << row.name;
        EXPECT_TRUE(ReadTree(out).empty()) << row.name;
    }
}

TEST_F(ZipExtraction, HostileMemberNamesWriteNothingOutsideTheDestination) {
    std::string hostile = folder + "hostile.zip";
    ASSERT_EQ(RunUnixCommand("python3 -c 'import sys, zipfile\n"
                             "z = zipfile.ZipFile(sys.argv[1], \"w\")\n"
                             "for n in (\"../evil.txt\", \"C:\\\\evil.txt\", \"C:evil_relative.txt\",\n"
                             "          \"sub/../../evil_deep.txt\", \"/evil_rooted.txt\", \"good.txt\"):\n"
                             "    z.writestr(zipfile.ZipInfo(n), b\"owned\")\n"
                             "z.close()' " +
                             Quoted(hostile)),
              0);
    const std::string driveRoot = "C:\\evil.txt";
    DeleteFileA(driveRoot.c_str());
    // The Unix root is drive Z:; a rooted name must not land there either.
    const std::string unixRoot = "Z:\\evil_rooted.txt";
    DeleteFileA(unixRoot.c_str());
    Open(hostile);
    std::string destination = folder + "inner\\dest\\";
    MakeFolderPath(destination.c_str());

    for (int ignoreFolders : {0, 1}) {
        const char* row = ignoreFolders ? "without folders" : "with folders";
        Settings.BehaviourSettings.IgnoreFolders = (uint8_t)ignoreFolders;
        {
            // The library's warning about the names it cut down is shown.
            DialogRobot robot;
            robot.Answer(IDOK, "警告");
            ExtractMembers(window, "*.*", 0, destination.c_str());
        }
        EXPECT_TRUE(Exists(destination + "good.txt")) << row;
        for (const std::string& outside : {folder + "inner\\evil.txt", folder + "evil.txt", folder + "evil_deep.txt",
                                           folder + "inner\\evil_deep.txt", folder + "evil_relative.txt",
                                           folder + "inner\\evil_relative.txt", driveRoot, unixRoot})
            EXPECT_FALSE(Exists(outside)) << row << ": " << outside;
        // Everything the extraction made lies below the destination (the
        // WorkFolder tmp\ holds the views' dummy files for the type icons).
        for (const auto& [path, content] : ReadTree(folder)) {
            bool fixture = path == "hostile.zip" || path.compare(0, 4, "tmp\\") == 0 || path == "inner\\";
            EXPECT_TRUE(fixture || path.compare(0, 11, "inner\\dest\\") == 0) << row << ": " << path;
        }
    }
    DeleteFileA(driveRoot.c_str());
    DeleteFileA(unixRoot.c_str());
}

// Self-extracting programs made by `s -gw`: the library lists, tests, extracts
// and deletes from them like plain archives, and the program extracts itself,
// asking for the destination in its dialog.
#include <gtest/gtest.h>

#include "tests/archivers/sfx_program_runner.h"
#include "tests/archivers/unlha_library.h"
#include "tests/support/message_pump.h"
#include "tests/support/test_paths.h"

namespace {

std::vector<TreeFile> Corpus() {
    return {
        {"a.txt", TextLikeData(30000, 21), false},
        {"d", "", true},
        {"d\\b.bin", RandomData(4000, 22), false},
        {"d\\\x95\x5C.txt", "hyou", false},  // 表.txt
    };
}

void ExpectTree(const std::vector<TreeFile>& expected, const std::string& folder, const std::string& tag) {
    std::vector<TreeFile> actual = ReadTree(folder);
    ASSERT_EQ(expected.size(), actual.size()) << tag;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].name, actual[i].name) << tag;
        EXPECT_TRUE(expected[i].contents == actual[i].contents) << tag << ": " << expected[i].name;
    }
}

class UnlhaSfx : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(unlha.Loaded());
        root = MakeScratchFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
        std::string corpus = root + "corpus\\";
        CreateDirectoryA(corpus.c_str(), nullptr);
        WriteTree(corpus, Corpus());
        expected = ReadTree(corpus);
        archive = root + "pack.lzh";
        char previous[MAX_PATH];
        GetCurrentDirectoryA(sizeof previous, previous);
        SetCurrentDirectoryA(corpus.c_str());
        std::string report;
        int made = unlha.Run("a -x1 -r2 -a1 -jm2 " + Quoted(archive) + " *.*", &report);
        SetCurrentDirectoryA(previous);
        ASSERT_EQ(0, made) << report;
        out = root + "sfx\\";
        ASSERT_EQ(0, unlha.Run("s -gw " + Quoted(archive) + " " + Quoted(out), &report)) << report;
        program = out + "pack.exe";
    }

    UnlhaLibrary unlha;
    std::string root, archive, out, program;
    std::vector<TreeFile> expected;
};

TEST_F(UnlhaSfx, TheLibraryReadsItLikeAPlainArchive) {
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(program, &bytes));
    EXPECT_EQ("MZ", bytes.substr(0, 2));
    EXPECT_TRUE(unlha.checkArchive(program.c_str(), 1));
    EXPECT_TRUE(unlha.checkArchive(program.c_str(), 2));
    std::vector<ArcMemberInfo> plain, inside;
    ASSERT_TRUE(unlha.List(archive, &plain));
    ASSERT_TRUE(unlha.List(program, &inside));
    ASSERT_EQ(plain.size(), inside.size());
    for (size_t i = 0; i < plain.size(); ++i) EXPECT_STREQ(plain[i].fileName, inside[i].fileName);
    std::string report;
    EXPECT_EQ(0, unlha.Run("t " + Quoted(program), &report)) << report;
    EXPECT_EQ(0, unlha.Run("e -a1 -jyc -x1 " + Quoted(program) + " " + Quoted(root + "lib\\") + " *.*", &report))
        << report;
    ExpectTree(expected, root + "lib\\", "extracted by the library");

    // Deleting a member keeps the program in front.
    ASSERT_EQ(0, unlha.Run("d -jyd- " + Quoted(program) + " \"a.txt\" ", &report)) << report;
    ASSERT_TRUE(ReadWholeFile(program, &bytes));
    EXPECT_EQ("MZ", bytes.substr(0, 2));
    ASSERT_TRUE(unlha.List(program, &inside));
    EXPECT_EQ(plain.size() - 1, inside.size());
    Program run = Start(Quoted(program) + " -s " + Quoted(root + "self\\"));
    ASSERT_TRUE(run.started);
    EXPECT_EQ(0u, Finish(&run, 60000));
    std::vector<TreeFile> rest(expected.begin() + 1, expected.end());
    ExpectTree(rest, root + "self\\", "extracted by the program after the deletion");
}

TEST_F(UnlhaSfx, TheProgramAsksForTheDestination) {
    Program run = Start(Quoted(program));
    ASSERT_TRUE(run.started);
    HWND dialog = WaitForDialog(run.process, nullptr, 20000);
    ASSERT_NE(nullptr, dialog);
    // The dialog may be found visible a moment before its proposal is filled in.
    char proposal[MAX_PATH] = {};
    WaitFor([&] { return GetDlgItemTextA(dialog, 1001, proposal, sizeof proposal) > 0; }, 10000);
    EXPECT_STREQ((out + "pack\\").c_str(), proposal);
    std::string chosen = root + "chosen";
    SetDlgItemTextA(dialog, 1001, chosen.c_str());
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    // The closing message box: answer it too.
    HWND box = WaitForDialog(run.process, dialog, 30000);
    EXPECT_NE(nullptr, box);
    if (box) PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(0u, Finish(&run, 60000));
    ExpectTree(expected, chosen + "\\", "extracted through the dialog");
}

TEST_F(UnlhaSfx, ArchivesBehindAForeignProgramAreFoundToo) {
    // A program of another kind (no image headers to go by) with a jlha archive
    // appended: found by scanning, and the program survives a deletion.
    std::string made = root + "jlha.lzh";
    ASSERT_EQ(0, RunUnixCommand("cd '" + UnixPath(root + "corpus\\") + "' && LC_ALL=ja_JP.UTF-8 jlha a1o6 '" +
                                UnixPath(made) + "' * >/dev/null 2>&1"));
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(made, &bytes));
    const std::string stub = "MZ" + RandomData(70000, 23);
    std::string foreign = root + "foreign.exe";
    ASSERT_TRUE(WriteWholeFile(foreign, stub + bytes));
    EXPECT_TRUE(unlha.checkArchive(foreign.c_str(), 2));
    std::string report;
    EXPECT_EQ(0, unlha.Run("e -a1 -jyc -x1 " + Quoted(foreign) + " " + Quoted(root + "foreign\\") + " *.*", &report))
        << report;
    ExpectTree(expected, root + "foreign\\", "extracted from behind a foreign program");
    ASSERT_EQ(0, unlha.Run("d -jyd- " + Quoted(foreign) + " \"a.txt\" ", &report)) << report;
    ASSERT_TRUE(ReadWholeFile(foreign, &bytes));
    EXPECT_TRUE(bytes.compare(0, stub.size(), stub) == 0);
    std::vector<ArcMemberInfo> members;
    ASSERT_TRUE(unlha.List(foreign, &members));
    for (const ArcMemberInfo& member : members) EXPECT_STRNE("a.txt", member.fileName);
    EXPECT_EQ(expected.size() - 1, members.size());
}

TEST_F(UnlhaSfx, RefusesWhatIsNoArchive) {
    std::string report;
    ASSERT_TRUE(WriteWholeFile(root + "plain.txt", "no archive"));
    EXPECT_NE(0, unlha.Run("s -gw " + Quoted(root + "plain.txt") + " " + Quoted(out), &report));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((out + "plain.exe").c_str()));
    EXPECT_NE(0, unlha.Run("s -gw " + Quoted(root + "missing.lzh") + " " + Quoted(out), &report));
}

}  // namespace

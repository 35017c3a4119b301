// Self-extracting cabinets made by -f: the library reads the program like a
// plain cabinet, cabextract finds the cabinet inside it, and the program
// extracts itself, with "-s <folder>" or through its dialog.
#include <gtest/gtest.h>

#include "tests/archivers/cab_library.h"
#include "tests/archivers/sfx_program_runner.h"
#include "tests/archivers/unlha_library.h"
#include "tests/support/message_pump.h"
#include "tests/support/test_paths.h"


TEST(CabSfx, TheProgramExtractsItselfAndReadsLikeACabinet) {
    CabLibrary library;
    ASSERT_TRUE(library.Loaded());
    std::string root = MakeScratchFolder("cab_sfx");
    std::map<std::string, std::string> files = {{"a.txt", TextLikeData(80000, 61)},
                                                {"d\\b.bin", RandomData(5000, 62)},
                                                {"d\\\x95\x5C.txt", "hyou"}};  // 表.txt
    PutFiles(root + "src\\", files);
    std::string cabinet = root + "data.cab", report;
    ASSERT_EQ(library.RunIn(root + "src\\", "-a -r -ml[:17] " + Quoted(cabinet) + " *.*", &report), 0) << report;
    std::string out = root + "made\\";
    ASSERT_EQ(library.Run("-f " + Quoted(cabinet) + " " + Quoted(out), &report), 0) << report;
    std::string program = out + "data.exe";
    ASSERT_NE(GetFileAttributesA(program.c_str()), INVALID_FILE_ATTRIBUTES) << report;

    EXPECT_TRUE(library.checkArchive(program.c_str(), 2));
    std::vector<ArcMemberInfo> members;
    ASSERT_TRUE(library.List(program, &members));
    EXPECT_EQ(members.size(), files.size());
    EXPECT_EQ(RunUnixCommand("cabextract -q -t '" + UnixPath(program) + "' >/dev/null 2>&1"), 0);

    std::string silent = root + "silent\\";
    Program run = Start(Quoted(program) + " -s " + Quoted(silent));
    ASSERT_TRUE(run.started);
    EXPECT_EQ(Finish(&run, 60000), 0u);
    EXPECT_EQ(FilesDiffer(FilesIn(silent), files), "");

    // What is no cabinet gets no program.
    std::string plain = root + "plain.cab";
    ASSERT_TRUE(WriteWholeFile(plain, "not a cabinet at all"));
    EXPECT_EQ(library.Run("-f " + Quoted(plain) + " " + Quoted(out), &report), ArcErrorNotArchive) << report;
    EXPECT_EQ(GetFileAttributesA((out + "plain.exe").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(CabSfx, TheProgramAsksForTheDestination) {
    CabLibrary library;
    ASSERT_TRUE(library.Loaded());
    std::string root = MakeScratchFolder("cab_sfx_dialog");
    std::map<std::string, std::string> files = {{"a.txt", TextLikeData(5000, 63)}, {"d\\b.txt", "b"}};
    PutFiles(root + "src\\", files);
    std::string cabinet = root + "pack.cab", report;
    ASSERT_EQ(library.RunIn(root + "src\\", "-a -r -mz " + Quoted(cabinet) + " *.*", &report), 0) << report;
    ASSERT_EQ(library.Run("-f " + Quoted(cabinet) + " " + Quoted(root), &report), 0) << report;
    Program run = Start(Quoted(root + "pack.exe"));
    ASSERT_TRUE(run.started);
    HWND dialog = WaitForDialog(run.process, nullptr, 20000);
    ASSERT_NE(dialog, nullptr);
    // The dialog may be found visible a moment before its proposal is filled in.
    char proposal[MAX_PATH] = {};
    WaitFor([&] { return GetDlgItemTextA(dialog, 1001, proposal, sizeof proposal) > 0; }, 10000);
    EXPECT_STREQ(proposal, (root + "pack\\").c_str());
    std::string chosen = root + "chosen";
    SetDlgItemTextA(dialog, 1001, chosen.c_str());
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    HWND box = WaitForDialog(run.process, dialog, 30000);  // The closing message box.
    EXPECT_NE(box, nullptr);
    if (box) PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(Finish(&run, 60000), 0u);
    EXPECT_EQ(FilesDiffer(FilesIn(chosen + "\\"), files), "");
}

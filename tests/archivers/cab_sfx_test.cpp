// Self-extracting cabinets made by -f: the library reads the program like a
// plain cabinet, cabextract finds the cabinet inside it, and the program
// extracts itself with "-s <folder>".
#include <gtest/gtest.h>

#include "tests/archivers/cab_library.h"
#include "tests/archivers/unlha_library.h"
#include "tests/support/test_paths.h"

namespace {

// Runs a program and waits for it; its exit code, or 0xFFFFFFFF when it did
// not end in time (it is then ended).
DWORD RunProgram(const std::string& commandLine, DWORD milliseconds) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return 0xFFFFFFFF;
    DWORD code = 0xFFFFFFFF;
    if (WaitForSingleObject(process.hProcess, milliseconds) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
    else TerminateProcess(process.hProcess, 99);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

}  // namespace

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
    EXPECT_EQ(RunProgram(Quoted(program) + " -s " + Quoted(silent), 60000), 0u);
    EXPECT_EQ(FilesDiffer(FilesIn(silent), files), "");

    // What is no cabinet gets no program.
    std::string plain = root + "plain.cab";
    ASSERT_TRUE(WriteWholeFile(plain, "not a cabinet at all"));
    EXPECT_EQ(library.Run("-f " + Quoted(plain) + " " + Quoted(out), &report), ArcErrorNotArchive) << report;
    EXPECT_EQ(GetFileAttributesA((out + "plain.exe").c_str()), INVALID_FILE_ATTRIBUTES);
}

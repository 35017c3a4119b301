// Every export of unlha32.dll leaves one trace line with its arguments.
#include <gtest/gtest.h>

#include "tests/archivers/unlha_library.h"
#include "tests/support/test_paths.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

TEST(UnlhaTrace, OneLinePerExportedCall) {
    UnlhaLibrary unlha;
    ASSERT_TRUE(unlha.Loaded());
    std::string root = MakeScratchFolder("unlha_trace");
    std::string archive = root + "empty.lzh";
    ASSERT_TRUE(WriteWholeFile(archive, std::string(1, '\0')));
    std::string trace = root + "trace.txt";
    SetEnvironmentVariableA("ARCHIVER_TRACE", trace.c_str());
    EXPECT_EQ(100, unlha.getVersion());
    unlha.checkArchive(archive.c_str(), 2);
    std::string command = "e -a1 -jyc -x1 " + Quoted(archive) + " " + Quoted(root + "out\\") + " *.*";
    unlha.Run(command);
    HARC handle = unlha.openArchive(nullptr, archive.c_str(), 0);
    ArcMemberInfo member;
    unlha.findFirst(handle, "*.*", &member);
    unlha.findNext(handle, &member);
    unlha.closeArchive(handle);
    SetEnvironmentVariableA("ARCHIVER_TRACE", nullptr);
    unlha.getVersion();

    std::string text;
    ASSERT_TRUE(ReadWholeFile(trace, &text));
    std::vector<std::string> expected = {
        "UnlhaGetVersion",
        "UnlhaCheckArchive\t" + archive + "\t2",
        "Unlha\t" + NullHandleText() + "\t" + command + "\t65535",
        "UnlhaOpenArchive\t" + NullHandleText() + "\t" + archive + "\t0",
        "UnlhaFindFirst\t1\t*.*",
        "UnlhaFindNext\t1",
        "UnlhaCloseArchive\t1",
    };
    EXPECT_EQ(expected, Lines(text));
}

}  // namespace

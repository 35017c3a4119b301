#include <gtest/gtest.h>
#include <windows.h>

TEST(Build, AnsiCodePageIsShiftJis) {
    EXPECT_EQ(GetACP(), 932u);
    const char* text = "表";
    EXPECT_EQ((unsigned char)text[0], 0x95);
    EXPECT_EQ((unsigned char)text[1], 0x5C);
}

#include "tests/support/test_paths.h"

TEST(Build, UnixReferenceToolsRunFromTests) {
    std::string scratch = MakeScratchFolder("smoke");
    ASSERT_EQ(RunUnixCommand("echo hi > '" + UnixPath(scratch) + "hi.txt'"), 0);
    std::string text;
    ASSERT_TRUE(ReadWholeFile(scratch + "hi.txt", &text));
    EXPECT_EQ(text, "hi\n");
}

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "common/outside_names.h"
#include "tests/support/test_paths.h"

namespace {

TEST(OutsideNames, ExactOrShortNameNeverALookAlike) {
    std::string folder = MakeScratchFolder("outside_names");
    std::wstring accented = Widen(folder) + L"r\u00E9sum\u00E9.zip";
    ASSERT_TRUE(WriteWholeFileW(accented, "accented"));
    ASSERT_TRUE(WriteWholeFile(folder + "resume.zip", "plain"));
    std::string ansi;
    EXPECT_TRUE(WideToAnsiExact(L"\u8868\u30BD.zip", 6, &ansi));
    EXPECT_EQ(ansi, "表ソ.zip");
    EXPECT_FALSE(WideToAnsiExact(L"r\u00E9sum\u00E9", 6, &ansi));
    EXPECT_FALSE(WideToAnsiExact(L"\u00A5", 1, &ansi)) << "best fit would give a backslash";

    EXPECT_EQ(OutsidePathToAnsi(Widen(folder) + L"resume.zip", &ansi), OutsideName::Exact);
    ASSERT_EQ(OutsidePathToAnsi(accented, &ansi), OutsideName::ShortName) << "Wine keeps 8.3 names";
    std::string contents;
    ASSERT_TRUE(ReadWholeFile(ansi, &contents));
    EXPECT_EQ(contents, "accented");
    EXPECT_EQ(OutsidePathToAnsi(Widen(folder) + L"caf\u00E9.zip", &ansi), OutsideName::Unspellable)
        << "a file that does not exist has no short name";
    char small[8];
    EXPECT_EQ(OutsidePathToAnsi(accented.c_str(), small, sizeof small), OutsideName::TooLong);
    EXPECT_STREQ(small, "");
}

// Members written under their real names are found by the listing form the
// archive shows ("_" for what the code page cannot spell), and only when
// exactly one entry has that form.
TEST(OutsideNames, ListedPathsFindTheFileWrittenUnderItsRealName) {
    std::string folder = MakeScratchFolder("listed_paths");
    std::wstring wide = Widen(folder);
    ASSERT_TRUE(CreateDirectoryW((wide + L"d\u00E9j\u00E0").c_str(), nullptr));
    ASSERT_TRUE(WriteWholeFileW(wide + L"d\u00E9j\u00E0\\r\u00E9sum\u00E9.txt", "deep"));
    ASSERT_TRUE(WriteWholeFileW(wide + L"caf\u00E9.txt", "one"));
    ASSERT_TRUE(WriteWholeFileW(wide + L"caf\u00E8.txt", "two"));
    ASSERT_TRUE(WriteWholeFile(folder + "plain.txt", "plain"));
    struct Row {
        const char* relative;
        const char* contents;  // nullptr: not resolved.
    };
    const Row rows[] = {
        {"plain.txt", "plain"},
        {"d_j_\\r_sum_.txt", "deep"},
        {"caf_.txt", nullptr},  // Two entries list so.
        {"d_j_\\nothing.txt", nullptr},
        {"d_j_", ""},
    };
    for (const Row& row : rows) {
        char path[MAX_PATH] = "#";
        bool resolved = ResolveListedPath((folder + row.relative).c_str(), path, sizeof path);
        EXPECT_EQ(resolved, row.contents != nullptr) << row.relative;
        // The wide form finds the same files, by their real long names.
        std::wstring widePath;
        EXPECT_EQ(ResolveListedPathWide((folder + row.relative).c_str(), &widePath), row.contents != nullptr)
            << row.relative;
        if (!resolved || !row.contents[0]) continue;
        std::string contents;
        EXPECT_TRUE(ReadWholeFile(path, &contents)) << row.relative << " as " << path;
        EXPECT_EQ(contents, row.contents) << row.relative;
        contents.clear();
        EXPECT_TRUE(ReadWholeFileW(widePath, &contents)) << row.relative;
        EXPECT_EQ(contents, row.contents) << row.relative;
    }
    std::wstring widePath;
    ASSERT_TRUE(ResolveListedPathWide((folder + "d_j_\\r_sum_.txt").c_str(), &widePath));
    EXPECT_TRUE(widePath == wide + L"d\u00E9j\u00E0\\r\u00E9sum\u00E9.txt") << "not the long name";
}

}  // namespace

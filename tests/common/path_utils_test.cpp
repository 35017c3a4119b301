#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "common/path_utils.h"
#include "tests/support/test_paths.h"

namespace {

// Position of a found character as an offset, -1 for none.
long OffsetOf(const char* text, const char* found) { return found ? (long)(found - text) : -1; }

TEST(PathUtils, LeadBytesAreTheShiftJisRanges) {
    struct Row {
        unsigned char byte;
        int expected;
    } rows[] = {{0x00, 0}, {0x5C, 0}, {0x80, 0}, {0x81, 1}, {0x9F, 1}, {0xA0, 0},
                {0xDF, 0}, {0xE0, 1}, {0xFC, 1}, {0xFD, 0}, {0xFF, 0}};
    for (const Row& row : rows) EXPECT_EQ(IsLeadByte(row.byte), row.expected) << "byte " << (int)row.byte;
}

TEST(PathUtils, FindSingleByteCharStepsOverDoubleByteCharacters) {
    struct Row {
        const char* name;
        const char* text;
        char c;
        int last;
        long expected;
    } rows[] = {
        {"first backslash after 表", "C:\\表\\x", '\\', 0, 2},
        {"last backslash after 表", "C:\\表\\x", '\\', 1, 5},
        {"表 alone has no backslash", "表", '\\', 0, -1},
        {"表 alone, last", "表", '\\', 1, -1},
        {"ソ at the end", "a\\ソ", '\\', 1, 1},
        {"trail byte A is not A", "\x83\x41", 'A', 0, -1},
        {"lead byte before the terminator ends the scan", "a\\\x81", '\\', 1, 1},
        {"lone lead byte then terminator", "\x81", '\\', 0, -1},
        {"last dot", "a.b.c", '.', 1, 3},
        {"first dot", "a.b.c", '.', 0, 1},
        {"missing", "abc", '/', 0, -1},
        {"empty", "", '\\', 1, -1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(OffsetOf(row.text, FindSingleByteChar(row.text, row.c, row.last)), row.expected) << row.name;
    }
}

// A lead byte takes a second byte only from 0x40-0x7E and 0x80-0xFC: the
// UTF-8 name 予約/ ends in 0x84 0x2F, and its "/" must stay a separator.
TEST(PathUtils, LeadBytesTakeOnlyValidSecondBytes) {
    struct Row {
        unsigned char second;
        size_t length;
    } rows[] = {{'/', 1}, {'\\', 2}, {0x00, 1}, {0x7F, 1}, {0xFD, 1}, {0xFF, 1},
                {0x3F, 1}, {0x40, 2}, {0x7E, 2}, {0x80, 2}, {0xFC, 2}};
    for (unsigned char lead : {0x81, 0x84, 0x9F, 0xE0, 0xFC}) {
        for (const Row& row : rows) {
            char text[5] = {(char)lead, (char)row.second, 'x', 0, 0};
            std::string label = std::to_string(lead) + " " + std::to_string(row.second);
            EXPECT_EQ(CharLength(text), row.length) << label;
            bool separate = row.length == 1 && row.second != 0;
            // The second byte is found as a character of its own only when it is one.
            EXPECT_EQ(OffsetOf(text, FindSingleByteChar(text, (char)row.second, 0)), separate ? 1 : -1) << label;
            char ending[3] = {(char)lead, (char)row.second, 0};
            EXPECT_EQ(EndsWithSingleByte(ending, '/'), row.second == '/') << label;
            char path[8] = {'a', (char)lead, (char)row.second, 0, 0, 0, 0, 0};
            if (row.second == 0) continue;
            EXPECT_STREQ(FileNamePart(path), row.second == '/' ? "" : path) << label;
            // None of these ends in a single-byte backslash (0x5C here is a second byte).
            ASSERT_TRUE(AddTrailingBackslash(path, sizeof path));
            EXPECT_EQ(strlen(path), 4u) << label;
        }
    }
    EXPECT_EQ(CharLength(""), 0u);
}

TEST(PathUtils, FindSeparatorTakesEitherKind) {
    struct Row {
        const char* text;
        int last;
        long expected;
    } rows[] = {
        {"a/b\\c/d", 0, 1}, {"a\\b/c\\d", 0, 1}, {"a/b\\c", 1, 3}, {"a\\b/c", 1, 3},
        {"a\\b\\c", 1, 3},  {"表/x", 0, 2},      {"表", 1, -1},     {"abc", 0, -1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(OffsetOf(row.text, FindSeparator(row.text, row.last)), row.expected) << row.text;
}

TEST(PathUtils, FileNamePartFollowsTheLastSeparator) {
    struct Row {
        const char* path;
        const char* expected;
    } rows[] = {
        {"C:\\a\\b.lzh", "b.lzh"}, {"b.lzh", "b.lzh"}, {"C:\\a\\", ""},       {"C:\\a/b.txt", "b.txt"},
        {"a/b\\c.txt", "c.txt"},   {"C:\\表", "表"},    {"C:\\ソ\\表.lzh", "表.lzh"}, {"", ""},
    };
    for (const Row& row : rows) EXPECT_STREQ(FileNamePart(row.path), row.expected) << row.path;
}

TEST(PathUtils, GetExtensionCopiesFromTheLastDotInSmallLetters) {
    struct Row {
        const char* name;
        size_t capacity;
        int result;
        const char* expected;  // The destination afterwards; "####" is the untouched sentinel.
    } rows[] = {
        {"ARC.LZH", 16, 1, ".lzh"},
        {"a.tar.gz", 16, 1, ".gz"},
        {"C:\\x.y\\file", 16, 1, ".y\\file"},
        {"README", 16, 0, "####"},
        {"A.LZH", 3, 1, ".l"},
        {"A.LZH", 5, 1, ".lzh"},
        {"A.LZH", 4, 1, ".lz"},
        {"x.\x83\x41", 16, 1, ".\x83\x41"},   // The trail byte 'A' of ア stays.
        {"x.\x83\x41Z", 16, 1, ".\x83\x41z"},
        {"x.Z\x83\x41", 3, 1, ".z"},
        {"x.\x83\x41", 3, 1, "."},            // No half character.
        {"表.TXT", 16, 1, ".txt"},
    };
    for (const Row& row : rows) {
        char destination[16];
        memset(destination, 'S', sizeof destination);
        strcpy(destination, "####");
        EXPECT_EQ(GetExtension(row.name, destination, row.capacity), row.result) << row.name << " " << row.capacity;
        EXPECT_STREQ(destination, row.expected) << row.name << " " << row.capacity;
        EXPECT_EQ(destination[15], 'S') << row.name << ": nothing written past the capacity";
    }
}

TEST(PathUtils, AddTrailingBackslashIsDoubleByteAwareAndBounded) {
    struct Row {
        const char* name;
        const char* path;
        size_t capacity;
        bool result;
        const char* expected;
    } rows[] = {
        {"ソ ends in 0x5C", "C:\\ソ", 16, true, "C:\\ソ\\"},
        {"表 ends in 0x5C", "C:\\表", 16, true, "C:\\表\\"},
        {"already there", "C:\\dir\\", 16, true, "C:\\dir\\"},
        {"already there, buffer full", "C:\\dir\\", 8, true, "C:\\dir\\"},
        {"empty", "", 16, true, "\\"},
        {"exact room", "abc", 5, true, "abc\\"},
        {"no room", "abc", 4, false, "abc"},
        {"ソ without room", "C:\\ソ", 6, false, "C:\\ソ"},
    };
    for (const Row& row : rows) {
        char buffer[17];
        memset(buffer, 'S', sizeof buffer);
        strcpy(buffer, row.path);
        EXPECT_EQ(AddTrailingBackslash(buffer, row.capacity), row.result) << row.name;
        EXPECT_STREQ(buffer, row.expected) << row.name;
        EXPECT_EQ(buffer[row.capacity], 'S') << row.name << ": nothing written past the capacity";
    }
}

TEST(PathUtils, ParseDecimalReadsTheLeadingNumber) {
    struct Row {
        const char* text;
        int32_t expected;
    } rows[] = {
        {"", 0},          {"  +0015a", 15}, {" -12x", 12},      {"abc", 0},
        {"+", 0},         {"7", 7},         {"2147483647", 2147483647},
        {"\t5", 0},       {"12 34", 12},    {"--3", 0},
    };
    for (const Row& row : rows) EXPECT_EQ(ParseDecimal(row.text), row.expected) << "\"" << row.text << "\"";
}

// A real folder with long names, reached through its short 8.3 form.
TEST(PathUtils, ToLongPathReplacesShortNames) {
    std::string scratch = MakeScratchFolder("to_long_path");
    std::string folder = scratch + "A long folder name";
    std::string file = folder + "\\Another long file name.text";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    ASSERT_TRUE(WriteWholeFile(file, "x"));
    char shortPath[MAX_PATH];
    DWORD shortLength = GetShortPathNameA(file.c_str(), shortPath, MAX_PATH);
    ASSERT_GT(shortLength, 0u);
    ASSERT_LT(shortLength, (DWORD)MAX_PATH);
    ASSERT_NE(std::string(shortPath), file) << "the test needs short names";

    char result[MAX_PATH];
    ASSERT_EQ(ToLongPath(shortPath, result, sizeof result), 1) << shortPath;
    EXPECT_EQ(std::string(result), file);

    // The folder itself, with and without its trailing backslash.
    char shortFolder[MAX_PATH];
    ASSERT_GT(GetShortPathNameA((folder + "\\").c_str(), shortFolder, MAX_PATH), 0u);
    ASSERT_EQ(ToLongPath(shortFolder, result, sizeof result), 1) << shortFolder;
    EXPECT_EQ(std::string(result), folder + "\\");
    std::string withoutBackslash(shortFolder, strlen(shortFolder) - 1);
    ASSERT_EQ(ToLongPath(withoutBackslash.c_str(), result, sizeof result), 1);
    EXPECT_EQ(std::string(result), folder);

    // Exact fit and one byte short; the destination stays as it was on failure.
    ASSERT_EQ(ToLongPath(shortPath, result, file.size() + 1), 1) << "exact fit";
    memset(result, 'S', sizeof result);
    EXPECT_EQ(ToLongPath(shortPath, result, file.size()), 0) << "one byte short";
    EXPECT_EQ(result[0], 'S');
    EXPECT_EQ(ToLongPath((scratch + "missing\\x").c_str(), result, sizeof result), 0) << "missing";
    EXPECT_EQ(ToLongPath((scratch + "*").c_str(), result, sizeof result), 0) << "wildcard";
    EXPECT_EQ(result[0], 'S');
    EXPECT_EQ(ToLongPath("\\\\server\\share\\X~1", result, sizeof result), 1) << "network path";
    EXPECT_STREQ(result, "\\\\server\\share\\X~1");
}

}  // namespace

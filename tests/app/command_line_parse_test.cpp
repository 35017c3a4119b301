// Tokens and verb options of a command line, as pure functions.
#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>

#include "app/command_line_parse.h"
#include "app/wide_command_line.h"
#include "common/outside_names.h"
#include "tests/support/test_paths.h"

using Tokens = std::vector<std::string>;

static std::string Joined(const Tokens& tokens) {
    std::string text;
    for (const std::string& token : tokens) text += "[" + token + "]";
    return text;
}

TEST(CommandLineTokens, SplitTable) {
    struct Row {
        const char* name;
        const char* line;
        Tokens tokens;
    } rows[] = {
        {"plain words", "e# -m1 a.lzh", {"e#", "-m1", "a.lzh"}},
        {"quoted blank stays", "o# \"C:\\two words.lzh\"", {"o#", "C:\\two words.lzh"}},
        {"quotes vanish inside a token", "-d\"C:\\out dir\\\" x", {"-dC:\\out dir\\", "x"}},
        {"two blanks give an empty token", "a  b", {"a", "", "b"}},
        {"trailing blank gives an empty token", "t# ", {"t#", ""}},
        {"quote state carries over", "\"ab cd\" \"ef gh", {"ab cd", "ef gh"}},
        {"unclosed quote swallows the blanks", "\"ab cd ef", {"ab cd ef"}},
        {"empty text is one empty token", "", {""}},
        // 0x95 0x5C is one character whose second byte is a backslash; 0x83 0x20
        // and 0x83 0x22 are never a blank or a quote.
        // 0x20 and 0x22 are no second bytes: after a lead byte they are still a
        // blank and a quote.
        {"lead byte before a blank", "\x83\x20" "a b", {"\x83", "a", "b"}},
        {"lead byte before a quote", "\x83\x22" "a b\" c", {"\x83" "a b", "c"}},
        {"lead byte with its second byte 0x5C", "\x83\x5C" "a b", {"\x83\x5C" "a", "b"}},
        {"double-byte second byte backslash", "\"C:\\\x95\x5C\" x", {"C:\\\x95\x5C", "x"}},
    };
    for (const Row& row : rows) EXPECT_EQ(Joined(SplitCommandTokens(row.line)), Joined(row.tokens)) << row.name;
}

TEST(CommandLineTokens, ReadableCountStopsAtTheFirstShortToken) {
    struct Row {
        const char* name;
        Tokens tokens;
        int readable;
    } rows[] = {
        {"all long enough", {"e#", "-m1", "ab"}, 3},
        {"empty token stops", {"e#", "", "ab"}, 1},
        {"one character stops", {"e#", "ab", "x", "cd"}, 2},
        {"first token short", {"x", "ab"}, 0},
        {"double-byte character is two bytes", {"\x82\xa0", "ab"}, 2},
        {"token too long for a path", {"e#", std::string(260, 'a'), "ab"}, 1},
        {"token of 259 bytes fits", {"e#", std::string(259, 'a')}, 2},
    };
    for (const Row& row : rows) EXPECT_EQ(ReadableTokenCount(row.tokens), row.readable) << row.name;
}

TEST(CommandLineTokens, VerbForm) {
    struct Row {
        const char* line;
        bool verb;
    } rows[] = {{"o# a.lzh", true}, {"E# x", true}, {"t# ", true}, {"t#", false},
                {"1# a", false},    {"#  a", false}, {"C:\\a.lzh", false}, {"ab# c", false}};
    for (const Row& row : rows) EXPECT_EQ(IsVerbForm(row.line), row.verb) << row.line;
}

TEST(CommandLineOptions, ParseTable) {
    struct Row {
        const char* name;
        const char* line;
        int m, n, o, t, s;  // -1: not given
        const char* destination;  // nullptr: not given
        int firstFile;
    } rows[] = {
        {"extract options", "e# -m1 -o0 -n0 -d\"C:\\out\\\" \"C:\\a.lzh\" \"C:\\b.zip\"", 1, 0, 0, -1, -1, "C:\\out\\", 5},
        {"destination without backslash", "e# -dC:\\out a.lzh", -1, -1, -1, -1, -1, "C:\\out", 2},
        {"compress options", "c# -t1 -s0 -d\"C:\\dir\" \"C:\\dir\\x.txt\"", -1, -1, -1, 1, 0, "C:\\dir", 4},
        {"colon is ten", "c# -t: x.txt", -1, -1, -1, 10, -1, nullptr, 2},
        {"semicolon is eleven", "c# -t; x.txt", -1, -1, -1, 11, -1, nullptr, 2},
        {"a letter is stored as given", "c# -tz x.txt", -1, -1, -1, 'z' - '0', -1, nullptr, 2},
        {"option letter alone", "c# -t x.txt", -1, -1, -1, -'0', -1, nullptr, 2},
        {"compress letters ignored by e#", "e# -t1 -s1 a.lzh", -1, -1, -1, -1, -1, nullptr, 3},
        {"extract letters ignored by c#", "c# -m1 -n1 -o1 x.txt", -1, -1, -1, -1, -1, nullptr, 4},
        {"o# reads and ignores options", "o# -m1 -dC:\\x a.lzh", -1, -1, -1, -1, -1, nullptr, 3},
        {"unknown letters read", "e# -q5 -m2 a.lzh", 2, -1, -1, -1, -1, nullptr, 3},
        {"options end at a plain token", "e# a.lzh -m1", -1, -1, -1, -1, -1, nullptr, 1},
        {"options end at an empty token", "e# -m1  -n1 a.lzh", 1, -1, -1, -1, -1, nullptr, 2},
        {"verb alone", "t# ", -1, -1, -1, -1, -1, nullptr, 1},
    };
    for (const Row& row : rows) {
        VerbRequest request = ParseVerbRequest(SplitCommandTokens(row.line));
        EXPECT_EQ(request.verb, row.line[0]) << row.name;
        EXPECT_EQ(request.autoFolder.given ? request.autoFolder.value : -1, row.m) << row.name;
        EXPECT_EQ(request.ignoreFolders.given ? request.ignoreFolders.value : -1, row.n) << row.name;
        EXPECT_EQ(request.openAfter.given ? request.openAfter.value : -1, row.o) << row.name;
        EXPECT_EQ(request.format.given ? request.format.value : -1, row.t) << row.name;
        EXPECT_EQ(request.selfExtracting.given ? request.selfExtracting.value : -1, row.s) << row.name;
        EXPECT_EQ(request.hasDestination, row.destination != nullptr) << row.name;
        if (row.destination) {
            EXPECT_EQ(request.destination, row.destination) << row.name;
        }
        EXPECT_EQ(request.firstFile, row.firstFile) << row.name;
    }
}

// The wide command line becomes ANSI text word by word: spellable words as
// they are, others by their short names, and a word with neither refuses all.
TEST(WideCommandLine, WordsConvertExactlyOrByShortNameOrNotAtAll) {
    std::string folder = MakeScratchFolder("wide_command_line");
    std::wstring accentedFolder = Widen(folder) + L"caf\u00E9";
    ASSERT_TRUE(CreateDirectoryW(accentedFolder.c_str(), nullptr));
    std::wstring accentedFile = accentedFolder + L"\\r\u00E9sum\u00E9.lzh";
    ASSERT_TRUE(WriteWholeFileW(accentedFile, "x"));
    wchar_t shortFolder[MAX_PATH] = L"", shortFile[MAX_PATH] = L"";
    ASSERT_NE(GetShortPathNameW(accentedFolder.c_str(), shortFolder, MAX_PATH), 0u);
    ASSERT_NE(GetShortPathNameW(accentedFile.c_str(), shortFile, MAX_PATH), 0u);
    std::string shortFolderAnsi, shortFileAnsi;
    ASSERT_TRUE(WideToAnsiExact(shortFolder, wcslen(shortFolder), &shortFolderAnsi)) << "Wine gives 8.3 names";
    ASSERT_TRUE(WideToAnsiExact(shortFile, wcslen(shortFile), &shortFileAnsi));
    struct Row {
        const char* name;
        std::wstring line;
        bool converted;
        std::string ansi;     // When converted.
        std::wstring refused;  // When not.
    };
    const Row rows[] = {
        {"plain", L"e# -m1 \"C:\\a.lzh\"  b.lzh", true, "e# -m1 \"C:\\a.lzh\"  b.lzh", L""},
        {"Shift-JIS", L"o# \"C:\\\u8868\\\u30BD.lzh\"", true, "o# \"C:\\表\\ソ.lzh\"", L""},
        {"existing file", L"e# \"" + accentedFile + L"\"", true, "e# \"" + shortFileAnsi + "\"", L""},
        {"option with a folder", L"e# -d\"" + accentedFolder + L"\\\" x.lzh", true,
         "e# -d\"" + shortFolderAnsi + "\\\" x.lzh", L""},
        {"no such file", L"e# \"C:\\nowhere\\r\u00E9sum\u00E9.lzh\" a.lzh", false, "",
         L"C:\\nowhere\\r\u00E9sum\u00E9.lzh"},
        {"emoji", L"e# \xD83D\xDE00.lzh", false, "", L"\xD83D\xDE00.lzh"},
    };
    for (const Row& row : rows) {
        std::string ansi;
        std::wstring refused;
        EXPECT_EQ(WideCommandLineToAnsi(row.line.c_str(), &ansi, &refused), row.converted) << row.name;
        EXPECT_EQ(ansi, row.ansi) << row.name;
        EXPECT_TRUE(refused == row.refused) << row.name;
    }
    EXPECT_STREQ(SkipProgramName(L"\"C:\\P x\\Pakelo.exe\"  e# a"), L"e# a");
    EXPECT_STREQ(SkipProgramName(L"Pakelo.exe e# a"), L"e# a");
    EXPECT_STREQ(SkipProgramName(L"Pakelo.exe"), L"");
}

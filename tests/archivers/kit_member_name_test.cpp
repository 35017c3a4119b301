#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "archivers/common/kit_text.h"
#include "archivers/common/member_name.h"
#include "archivers/common/output_file.h"
#include "archivers/common/wide_path.h"
#include "tests/support/test_paths.h"

namespace {

// Names as other tools store them. UTF-8 and Shift-JIS bytes are spelled out so
// that the source's own encoding plays no part.
TEST(KitMemberName, DecodesBothEncodingsByTheirBytes) {
    struct Row {
        const char* label;
        std::string bytes;
        ArcNameMark mark;
        std::wstring wide;
        std::string listing;  // Code page 932.
        bool fromUtf8;
    };
    const Row rows[] = {
        {"ascii", "dir/plain.txt", ArcNameMark::None, L"dir/plain.txt", "dir/plain.txt", false},
        {"ascii marked", "dir/plain.txt", ArcNameMark::Utf8, L"dir/plain.txt", "dir/plain.txt", true},
        // Code page 932 shows 0x5C as a yen sign and 0x7E as an overline; they stay U+005C and U+007E.
        {"ascii 5C 7E", "a\\b~c \x7F", ArcNameMark::None, L"a\\b~c \x7F", "a\\b~c \x7F", false},
        {"ascii 5C 7E marked", "a\\b~c \x7F", ArcNameMark::Utf8, L"a\\b~c \x7F", "a\\b~c \x7F", true},
        // 予約/ in UTF-8 ends in 0x84 0x2F: the "/" is no second byte.
        {"utf8 folder", "\xE4\xBA\x88\xE7\xB4\x84/", ArcNameMark::None, L"\u4E88\u7D04/", "\x97\x5C\x96\xF1/", true},
        {"utf8 kana", "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88.txt", ArcNameMark::None, L"\u30C6\u30B9\u30C8.txt",
         "\x83\x65\x83\x58\x83\x67.txt", true},
        // 表示.txt and ソフト in Shift-JIS: second bytes 0x5C, never UTF-8.
        {"sjis 0x5C", "\x95\x5C\x8E\xA6.txt", ArcNameMark::None, L"\u8868\u793A.txt", "\x95\x5C\x8E\xA6.txt", false},
        {"sjis kana", "\x83\x5C\x83\x74\x83\x67", ArcNameMark::None, L"\u30BD\u30D5\u30C8", "\x83\x5C\x83\x74\x83\x67",
         false},
        // Half-width ｶﾀｶﾅ: bytes 0xA1-0xDF alone are no UTF-8.
        {"sjis half-width", "\xB6\xC0\xB6\xC5", ArcNameMark::None, L"\uFF76\uFF80\uFF76\uFF85", "\xB6\xC0\xB6\xC5",
         false},
        // ﾃｨ (0xC3 0xA8) is also the UTF-8 of è: UTF-8 wins, as other archivers decide.
        {"ambiguous", "\xC3\xA8", ArcNameMark::None, L"\u00E8", "_", true},
        {"outside 932", "r\xC3\xA9sum\xC3\xA9.txt", ArcNameMark::Utf8, L"r\u00E9sum\u00E9.txt", "r_sum_.txt", true},
        {"emoji", "\xF0\x9F\x98\x80.txt", ArcNameMark::Utf8, L"\xD83D\xDE00.txt", "", true},
        {"hangul", "\xED\x95\x9C.txt", ArcNameMark::None, L"\uD55C.txt", "_.txt", true},
        {"euro", "\xE2\x82\xAC", ArcNameMark::None, L"\u20AC", "_", true},
        // Marked as UTF-8 but no UTF-8 (an old tool set the flag for Shift-JIS).
        {"false mark", "\x95\x5C.txt", ArcNameMark::Utf8, L"\u8868.txt", "\x95\x5C.txt", false},
        // Overlong "/" (0xC0 0xAF) is no UTF-8: two half-width kana.
        {"overlong", "\xC0\xAF", ArcNameMark::None, L"\uFF80\uFF6F", "\xC0\xAF", false},
        // A lead byte before "/" or at the end is a plain byte and becomes "_".
        {"lone lead", "a\x81/b\x9F", ArcNameMark::None, L"a_/b_", "a_/b_", false},
        {"nul inside", std::string("a\0b", 3), ArcNameMark::None, L"a_b", "a_b", false},
    };
    for (const Row& row : rows) {
        ArcMemberName name;
        ArcDecodeMemberName(row.bytes, row.mark, &name);
        EXPECT_EQ(row.wide, name.wide) << row.label;
        if (!row.listing.empty()) {
            EXPECT_EQ(row.listing, name.listing) << row.label;
        }
        EXPECT_EQ(row.fromUtf8, name.fromUtf8) << row.label;
        bool lossy = name.listing.find('_') != std::string::npos && row.wide.find(L'_') == std::wstring::npos;
        EXPECT_EQ(lossy, name.listingLossy) << row.label;
    }
    // An emoji has no spelling in code page 932: only it becomes "_".
    ArcMemberName emoji;
    ArcDecodeMemberName("\xF0\x9F\x98\x80.txt", ArcNameMark::Utf8, &emoji);
    EXPECT_TRUE(emoji.listingLossy);
    EXPECT_EQ(".txt", emoji.listing.substr(emoji.listing.size() - 4));
    EXPECT_EQ(std::string::npos, emoji.listing.substr(0, emoji.listing.size() - 4).find_first_not_of('_'));
}

TEST(KitMemberName, NoBestFitLookAlikes) {
    // Best fit would make résumé "resume" and ¥ a backslash.
    bool lossy = false;
    EXPECT_EQ("r_sum_", ArcWideToCodePage(L"r\u00E9sum\u00E9", &lossy));
    EXPECT_TRUE(lossy);
    EXPECT_EQ("a_b", ArcWideToCodePage(L"a\u00A5b", &lossy));
    EXPECT_TRUE(lossy);
    EXPECT_EQ("\x95\x5C", ArcWideToCodePage(L"\u8868", &lossy));
    EXPECT_FALSE(lossy);
}

// A lead byte takes only a valid second byte with it.
TEST(KitMemberName, DoubleByteWalkingTakesOnlyValidSecondBytes) {
    const unsigned char leads[] = {0x81, 0x84, 0x9F, 0xE0, 0xFC};
    struct Follower {
        unsigned char byte;
        size_t length;
    };
    const Follower followers[] = {{'/', 1}, {'\\', 2}, {0x00, 1}, {0x7F, 1}, {0xFD, 1}, {0xFF, 1},
                                  {0x3F, 1}, {0x40, 2}, {0x7E, 2}, {0x80, 2}, {0xFC, 2}};
    for (unsigned char lead : leads) {
        for (const Follower& follower : followers) {
            char text[4] = {static_cast<char>(lead), static_cast<char>(follower.byte), 'x', 0};
            EXPECT_EQ(follower.length, ArcCharLength(text)) << std::hex << int(lead) << " " << int(follower.byte);
            bool separator = follower.byte == '/' && follower.length == 1;
            char ending[3] = {static_cast<char>(lead), static_cast<char>(follower.byte), 0};
            EXPECT_EQ(separator, ArcEndsWithSeparator(ending)) << std::hex << int(lead) << " " << int(follower.byte);
        }
    }
    // A copy that must be cut never splits a character, and keeps a lone lead byte whole.
    char small[3];
    EXPECT_FALSE(ArcCopyText(small, sizeof small, "a\x95\x5C"));
    EXPECT_STREQ("a", small);
    EXPECT_FALSE(ArcCopyText(small, sizeof small, "a\x81/"));
    EXPECT_STREQ("a\x81", small);
}

TEST(KitWidePath, HostileWideNamesStayInside) {
    struct Row {
        std::wstring name;
        std::wstring relative;
        unsigned fixes;
    };
    const Row rows[] = {
        {L"r\u00E9sum\u00E9/\uD55C.txt", L"r\u00E9sum\u00E9\\\uD55C.txt", 0},
        {L"..\\..\\evil.txt", L"evil.txt", ArcFixDotsDropped},
        {L"/etc/passwd", L"etc\\passwd", ArcFixRootDropped},
        {L"C:\\Windows\\x.dll", L"Windows\\x.dll", ArcFixPrefixDropped},
        {L"\\\\?\\UNC\\server\\share\\x", L"server\\share\\x", ArcFixPrefixDropped},
        {L"a.txt:evil", L"a.txt_evil", ArcFixCharsReplaced},
        {L"dir/con.txt", L"dir\\_con.txt", ArcFixDeviceRenamed},
        {L"a.pdf ", L"a.pdf_", ArcFixTrailingRenamed},
        {L"\u00E9?*", L"\u00E9__", ArcFixCharsReplaced},
        {L"/", L"", ArcFixRootDropped},
        {L"", L"", 0},
    };
    for (const Row& row : rows) {
        unsigned fixes = 0;
        bool tooLong = false;
        EXPECT_EQ(row.relative, ArcSafeRelativeNameW(row.name, true, &fixes, &tooLong)) << ArcReportName(row.name);
        EXPECT_EQ(row.fixes, fixes) << ArcReportName(row.name);
        EXPECT_FALSE(tooLong);
    }
    std::string destination = MakeScratchFolder("kit_wide_path");
    std::wstring path;
    unsigned fixes = 0;
    ASSERT_EQ(ArcPathStatus::Ok, ArcMakeOutputPathW(destination.c_str(), L"../\u00E9.txt", true, &path, &fixes));
    EXPECT_EQ(ArcCodePageToWide(destination.c_str(), destination.size()) + L"\u00E9.txt", path);
    EXPECT_EQ(ArcPathStatus::Empty, ArcMakeOutputPathW(destination.c_str(), L"..", true, &path, &fixes));
    EXPECT_EQ(ArcPathStatus::TooLong,
              ArcMakeOutputPathW(destination.c_str(), std::wstring(256, L'\u00E9'), true, &path, &fixes));
    EXPECT_EQ(L"_unnamed_3", ArcSubstituteName(3));
}

TEST(KitWidePath, WritesFilesAndFoldersUnderTheirUnicodeNames) {
    std::string folder = MakeScratchFolder("kit_wide_files");
    std::wstring base = ArcCodePageToWide(folder.c_str(), folder.size());
    std::wstring target = base + L"r\u00E9sum\u00E9\\\uD55C\\\xD83D\xDE00.txt";
    ASSERT_TRUE(ArcCreateFoldersForW(target));
    ArcOutputFile file;
    ASSERT_TRUE(ArcCreateOutputFileW(target, &file));
    ASSERT_TRUE(ArcWriteOutputFile(&file, "data", 4));
    ASSERT_TRUE(ArcCommitOutputFile(&file, nullptr, 0));
    HANDLE handle = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, handle);
    char contents[8] = {};
    DWORD got = 0;
    ReadFile(handle, contents, sizeof contents, &got, nullptr);
    CloseHandle(handle);
    EXPECT_EQ(std::string("data"), std::string(contents, got));
    // The best-fit look-alike "resume" was not made.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((base + L"resume").c_str()));

    // A discarded member leaves the good file alone.
    ASSERT_TRUE(ArcCreateOutputFileW(target, &file));
    ASSERT_TRUE(ArcWriteOutputFile(&file, "broken", 6));
    ArcDiscardOutputFile(&file);
    handle = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, handle);
    ReadFile(handle, contents, sizeof contents, &got, nullptr);
    CloseHandle(handle);
    EXPECT_EQ(std::string("data"), std::string(contents, got));
    ASSERT_TRUE(WriteWholeFile(folder + "plain", "x"));
    EXPECT_FALSE(ArcCreateFoldersForW(base + L"plain\\\u00E9\\x"));
}

FILETIME FolderTime(const std::wstring& path) {
    FILETIME modified = {};
    HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return modified;
    GetFileTime(handle, nullptr, nullptr, &modified);
    CloseHandle(handle);
    return modified;
}

TEST(KitWidePath, FolderTimesAreSetAfterTheirContents) {
    std::string folder = MakeScratchFolder("kit_folder_times");
    std::wstring outer = ArcCodePageToWide(folder.c_str(), folder.size()) + L"\u00E9";
    std::wstring inner = outer + L"\\inner";
    ASSERT_TRUE(ArcCreateFoldersForW(inner + L"\\"));
    SYSTEMTIME day = {2000, 1, 6, 1, 12, 0, 0, 0};
    FILETIME old, older;
    SystemTimeToFileTime(&day, &old);
    day.wYear = 1990;
    SystemTimeToFileTime(&day, &older);
    ArcFolderTimes times;
    ArcRememberFolderTime(&times, outer + L"\\", old);
    ArcRememberFolderTime(&times, inner, older);
    ArcRememberFolderTime(&times, inner, old);  // Named again: the later entry wins.
    // Files written into both folders after their entries change their times.
    for (const std::wstring& path : {outer + L"\\a.txt", inner + L"\\b.txt"}) {
        ArcOutputFile file;
        ASSERT_TRUE(ArcCreateOutputFileW(path, &file));
        ASSERT_TRUE(ArcCommitOutputFile(&file, nullptr, 0));
    }
    EXPECT_EQ(0u, ArcRestoreFolderTimes(&times));
    for (const std::wstring& path : {outer, inner}) {
        FILETIME now = FolderTime(path);
        EXPECT_EQ(old.dwLowDateTime, now.dwLowDateTime) << ArcReportName(path);
        EXPECT_EQ(old.dwHighDateTime, now.dwHighDateTime) << ArcReportName(path);
    }
}

}  // namespace

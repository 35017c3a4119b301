#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "archivers/common/output_file.h"
#include "archivers/common/safe_path.h"
#include "tests/support/test_paths.h"

namespace {

TEST(KitSafePath, HostileNamesStayInside) {
    struct Row {
        const char* name;
        const char* relative;
        unsigned fixes;
    };
    const Row rows[] = {
        {"a.txt", "a.txt", 0},
        {"dir/sub\\a.txt", "dir\\sub\\a.txt", 0},
        {"..\\..\\evil.txt", "evil.txt", ArcFixDotsDropped},
        {"a/../../b/./c", "a\\b\\c", ArcFixDotsDropped},
        {"\\rooted\\a.txt", "rooted\\a.txt", ArcFixRootDropped},
        {"/etc/passwd", "etc\\passwd", ArcFixRootDropped},
        {"C:\\Windows\\x.dll", "Windows\\x.dll", ArcFixPrefixDropped},
        {"C:x.txt", "x.txt", ArcFixPrefixDropped},
        {"c:/x.txt", "x.txt", ArcFixPrefixDropped},
        {"\\\\?\\C:\\x.txt", "x.txt", ArcFixPrefixDropped},
        {"\\\\.\\PhysicalDrive0", "PhysicalDrive0", ArcFixPrefixDropped},
        {"\\\\?\\UNC\\server\\share\\x", "server\\share\\x", ArcFixPrefixDropped},
        {"\\\\server\\share\\x", "server\\share\\x", ArcFixPrefixDropped},
        {"a.txt:evil.exe", "a.txt_evil.exe", ArcFixCharsReplaced},
        {"d:\\a:b", "a_b", ArcFixPrefixDropped | ArcFixCharsReplaced},
        {"CON", "_CON", ArcFixDeviceRenamed},
        {"dir/nul.txt", "dir\\_nul.txt", ArcFixDeviceRenamed},
        {"COM1.tar.gz", "_COM1.tar.gz", ArcFixDeviceRenamed},
        {"lpt9", "_lpt9", ArcFixDeviceRenamed},
        {"NUL .txt", "_NUL .txt", ArcFixDeviceRenamed},
        {"COM0", "COM0", 0},
        {"CONSOLE.txt", "CONSOLE.txt", 0},
        {"a.pdf ", "a.pdf_", ArcFixTrailingRenamed},
        {"dir./a", "dir_\\a", ArcFixTrailingRenamed},
        {"...", "___", ArcFixTrailingRenamed},
        {"a<b>c\"d|e?f*g", "a_b_c_d_e_f_g", ArcFixCharsReplaced},
        {"tab\there", "tab_here", ArcFixCharsReplaced},
        // 表 (0x95 0x5C) is one character: its 0x5C is no separator.
        {"\x95\x5C.txt", "\x95\x5C.txt", 0},
        {"\x95\x5C\\\x83\x5C.txt", "\x95\x5C\\\x83\x5C.txt", 0},
        // A lead byte before the end or before a byte that cannot follow it is no
        // character: it must not swallow the separator that follows.
        {"a\x81", "a_", ArcFixCharsReplaced},
        {"a\x81/b", "a_\\b", ArcFixCharsReplaced},
        {"..", "", ArcFixDotsDropped},
        {"/", "", ArcFixRootDropped},
    };
    for (const Row& row : rows) {
        unsigned fixes = 0;
        bool tooLong = false;
        std::string relative = ArcSafeRelativeName(row.name, true, &fixes, &tooLong);
        EXPECT_EQ(row.relative, relative) << row.name;
        EXPECT_EQ(row.fixes, fixes) << row.name;
        EXPECT_FALSE(tooLong) << row.name;
    }
}

TEST(KitSafePath, IgnoringFoldersKeepsTheLastComponent) {
    unsigned fixes = 0;
    bool tooLong = false;
    EXPECT_EQ("c.txt", ArcSafeRelativeName("a/b/c.txt", false, &fixes, &tooLong));
    EXPECT_EQ("\x95\x5C", ArcSafeRelativeName("x\\\x95\x5C", false, &fixes, &tooLong));
}

TEST(KitSafePath, OutputPathsAndTheirLimits) {
    std::string destination = MakeScratchFolder("kit_safe_path");
    char path[MAX_PATH];
    unsigned fixes = 0;
    ASSERT_EQ(ArcPathStatus::Ok,
              ArcMakeOutputPath(destination.c_str(), "..\\..\\x.txt", true, path, sizeof path, &fixes));
    EXPECT_EQ(destination + "x.txt", path);
    // A destination without its trailing backslash, with "." parts, is normalised first.
    std::string loose = destination + "sub\\..\\";
    ASSERT_EQ(ArcPathStatus::Ok, ArcMakeOutputPath(loose.c_str(), "C:\\a\\b", true, path, sizeof path, &fixes));
    EXPECT_EQ(destination + "a\\b", path);

    EXPECT_EQ(ArcPathStatus::Empty, ArcMakeOutputPath(destination.c_str(), "../", true, path, sizeof path, &fixes));
    std::string longComponent(256, 'x');
    EXPECT_EQ(ArcPathStatus::TooLong,
              ArcMakeOutputPath(destination.c_str(), longComponent.c_str(), true, path, sizeof path, &fixes));
    std::string longPath;
    for (int i = 0; i < 30; ++i) longPath += "abcdefghi/";
    EXPECT_EQ(ArcPathStatus::TooLong,
              ArcMakeOutputPath(destination.c_str(), longPath.c_str(), true, path, sizeof path, &fixes));
    // A buffer too small for the result is refused, not overrun.
    char small[8] = "sentine";
    EXPECT_EQ(ArcPathStatus::TooLong,
              ArcMakeOutputPath(destination.c_str(), "a.txt", true, small, sizeof small, &fixes));
}

TEST(KitSafePath, OutputFileReplacesOnlyWhenCommitted) {
    std::string folder = MakeScratchFolder("kit_output_file");
    std::string target = folder + "a.txt";
    ASSERT_TRUE(WriteWholeFile(target, "good"));
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY);

    ArcOutputFile file;
    ASSERT_TRUE(ArcCreateOutputFile(target.c_str(), &file));
    ASSERT_TRUE(ArcWriteOutputFile(&file, "bad", 3));
    ArcDiscardOutputFile(&file);
    std::string contents;
    ASSERT_TRUE(ReadWholeFile(target, &contents));
    EXPECT_EQ("good", contents);

    ASSERT_TRUE(ArcCreateOutputFile(target.c_str(), &file));
    std::string big(1 << 20, 'z');
    ASSERT_TRUE(ArcWriteOutputFile(&file, big.data(), big.size()));
    ASSERT_TRUE(ArcCommitOutputFile(&file, nullptr, FILE_ATTRIBUTE_ARCHIVE));
    ASSERT_TRUE(ReadWholeFile(target, &contents));
    EXPECT_EQ(big, contents);

    // Only the target is left: no temporary file stays behind.
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    int files = 0;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    EXPECT_EQ(1, files);
}

// A name not taken yet is written in place: a member that fails leaves no
// file at all, one that succeeds gets its attributes; a folder of the same
// name is never written into or replaced.
TEST(KitSafePath, OutputFileOfANewNameLeavesNothingWhenDiscarded) {
    std::string folder = MakeScratchFolder("kit_output_new");
    std::string target = folder + "new.txt";
    ArcOutputFile file;
    ASSERT_TRUE(ArcCreateOutputFile(target.c_str(), &file));
    ASSERT_TRUE(ArcWriteOutputFile(&file, "partial", 7));
    ArcDiscardOutputFile(&file);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(target.c_str()));

    ASSERT_TRUE(ArcCreateOutputFile(target.c_str(), &file));
    ASSERT_TRUE(ArcWriteOutputFile(&file, "whole", 5));
    ASSERT_TRUE(ArcCommitOutputFile(&file, nullptr, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN));
    std::string contents;
    ASSERT_TRUE(ReadWholeFile(target, &contents));
    EXPECT_EQ("whole", contents);
    EXPECT_EQ(DWORD(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN), GetFileAttributesA(target.c_str()));

    std::string plain = folder + "plain.txt";
    ASSERT_TRUE(ArcCreateOutputFile(plain.c_str(), &file));
    ASSERT_TRUE(ArcCommitOutputFile(&file, nullptr, FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(DWORD(FILE_ATTRIBUTE_ARCHIVE), GetFileAttributesA(plain.c_str()));

    std::string taken = folder + "taken";
    ASSERT_TRUE(CreateDirectoryA(taken.c_str(), nullptr));
    if (ArcCreateOutputFile(taken.c_str(), &file)) {
        ArcWriteOutputFile(&file, "x", 1);
        EXPECT_FALSE(ArcCommitOutputFile(&file, nullptr, 0));
    }
    DWORD attributes = GetFileAttributesA(taken.c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*.tmp").c_str(), &found);
    EXPECT_EQ(INVALID_HANDLE_VALUE, search);
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

TEST(KitSafePath, CreatesFoldersButNotThroughFiles) {
    std::string folder = MakeScratchFolder("kit_folders");
    EXPECT_TRUE(ArcCreateFoldersFor((folder + "a\\\x95\x5C\\c\\file.txt").c_str()));
    DWORD attributes = GetFileAttributesA((folder + "a\\\x95\x5C\\c").c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
    ASSERT_TRUE(WriteWholeFile(folder + "plain", "x"));
    EXPECT_FALSE(ArcCreateFoldersFor((folder + "plain\\x\\y").c_str()));
}

}  // namespace

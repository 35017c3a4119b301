#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <string>

#include "common/file_utils.h"
#include "tests/support/test_paths.h"

namespace {

std::string CurrentDirectory() {
    char buffer[MAX_PATH];
    DWORD length = GetCurrentDirectoryA(MAX_PATH, buffer);
    return std::string(buffer, length);
}

std::string WithoutBackslash(const std::string& folder) { return folder.substr(0, folder.size() - 1); }

bool IsFolder(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Contents(const std::string& path) {
    std::string text;
    return ReadWholeFile(path, &text) ? text : "<missing>";
}

// The number of entries in a folder, without "." and "..".
int EntryCount(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int entries = 0;
    do {
        if (strcmp(found.cFileName, ".") != 0 && strcmp(found.cFileName, "..") != 0) ++entries;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return entries;
}

// Every helper that changes the current directory is checked against its
// contract; the fixture puts the test program's own one back afterwards.
class FileUtilsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = CurrentDirectory();
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        scratch_ = MakeScratchFolder(std::string("file_") + info->name());
    }
    void TearDown() override { SetCurrentDirectoryA(saved_.c_str()); }
    void Write(const std::string& relative, const std::string& text = "x") {
        ASSERT_TRUE(WriteWholeFile(scratch_ + relative, text)) << relative;
    }
    void Folder(const std::string& relative) {
        ASSERT_TRUE(CreateDirectoryA((scratch_ + relative).c_str(), nullptr)) << relative;
    }
    std::string saved_;
    std::string scratch_;
};

TEST_F(FileUtilsTest, FileExistsAndFileSize) {
    Write("five.txt", "12345");
    Folder("folder");
    EXPECT_EQ(FileExists((scratch_ + "five.txt").c_str()), 1);
    EXPECT_EQ(FileExists((scratch_ + "missing.txt").c_str()), 0);
    EXPECT_EQ(FileExists((scratch_ + "folder").c_str()), 0) << "a folder";
    EXPECT_EQ(FileSize32((scratch_ + "five.txt").c_str()), 5u);
    EXPECT_EQ(FileSize32((scratch_ + "missing.txt").c_str()), 0xFFFFFFFFu);

    // Another program writing the file.
    HANDLE writer = CreateFileA((scratch_ + "five.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(FileExists((scratch_ + "five.txt").c_str()), 0) << "held open for writing";
    CloseHandle(writer);
    EXPECT_EQ(FileExists((scratch_ + "five.txt").c_str()), 1) << "released";
}

TEST_F(FileUtilsTest, MakeFolderPathCreatesUpToTheLastSeparator) {
    SetCurrentDirectoryA(scratch_.c_str());
    struct Row {
        const char* name;
        std::string path;
        const char* created[3];
        const char* absent;
    } rows[] = {
        {"trailing backslash", scratch_ + "a\\b\\c\\", {"a", "a\\b", "a\\b\\c"}, nullptr},
        {"no trailing backslash", scratch_ + "d\\e\\f", {"d", "d\\e", nullptr}, "d\\e\\f"},
        {"slashes", scratch_ + "g/h/", {"g", "g\\h", nullptr}, nullptr},
        {"relative", "rel\\sub\\", {"rel", "rel\\sub", nullptr}, nullptr},
        {"Shift-JIS names", scratch_ + "表\\ソ\\", {"表", "表\\ソ", nullptr}, nullptr},
        {"existing", scratch_ + "a\\b\\", {"a\\b", nullptr, nullptr}, nullptr},
    };
    for (const Row& row : rows) {
        MakeFolderPath(row.path.c_str());
        for (const char* folder : row.created) {
            if (folder) {
                EXPECT_TRUE(IsFolder(scratch_ + folder)) << row.name << ": " << folder;
            }
        }
        if (row.absent) {
            EXPECT_FALSE(Exists(scratch_ + row.absent)) << row.name << ": " << row.absent;
        }
        EXPECT_EQ(CurrentDirectory(), WithoutBackslash(scratch_)) << row.name << ": current directory";
    }
    // 表 and ソ end in 0x5C: taken for separators they would have made more folders.
    EXPECT_EQ(EntryCount(scratch_), 5) << "a, d, g, rel, 表";
    EXPECT_EQ(EntryCount(scratch_ + "表"), 1) << "ソ";
}

TEST_F(FileUtilsTest, DeleteTreeRemovesReadOnlyFilesAndNestedFolders) {
    Folder("tree");
    Folder("tree\\sub");
    Folder("tree\\sub\\deeper");
    Write("tree\\a.txt");
    Write("tree\\sub\\b.txt");
    Write("tree\\sub\\deeper\\c.txt");
    SetFileAttributesA((scratch_ + "tree\\a.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesA((scratch_ + "tree\\sub\\deeper\\c.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(DeleteTree((scratch_ + "tree").c_str()), 1);
    EXPECT_FALSE(Exists(scratch_ + "tree"));
    EXPECT_EQ(CurrentDirectory(), WithoutBackslash(scratch_)) << "ends in the parent";
}

TEST_F(FileUtilsTest, DeleteTreeLeavesDotFoldersAndTheirParents) {
    Folder("tree");
    Folder("tree\\.keep");
    Folder("tree\\plain");
    Write("tree\\a.txt");
    Write("tree\\.keep\\inside.txt");
    Write("tree\\plain\\b.txt");
    EXPECT_EQ(DeleteTree((scratch_ + "tree\\").c_str()), 0);
    EXPECT_TRUE(Exists(scratch_ + "tree\\.keep\\inside.txt"));
    EXPECT_FALSE(Exists(scratch_ + "tree\\a.txt"));
    EXPECT_FALSE(Exists(scratch_ + "tree\\plain"));
    EXPECT_EQ(CurrentDirectory(), WithoutBackslash(scratch_));
}

TEST_F(FileUtilsTest, DeleteTreeWithRelativeNameOfSeveralComponents) {
    Folder("outer");
    Folder("outer\\inner");
    Write("outer\\inner\\x.txt");
    SetCurrentDirectoryA(scratch_.c_str());
    EXPECT_EQ(DeleteTree("outer\\inner"), 1);
    EXPECT_FALSE(Exists(scratch_ + "outer\\inner"));
    EXPECT_TRUE(IsFolder(scratch_ + "outer"));
    EXPECT_EQ(CurrentDirectory(), scratch_ + "outer");

    SetCurrentDirectoryA(scratch_.c_str());
    EXPECT_EQ(DeleteTree("no such folder"), 0);
    EXPECT_EQ(CurrentDirectory(), WithoutBackslash(scratch_)) << "unchanged when the folder cannot be entered";
}

TEST_F(FileUtilsTest, CopyTreeAndCopyFolder) {
    Folder("source");
    Folder("source\\sub");
    Folder("source\\.dot");
    Write("source\\a.txt", "new a");
    Write("source\\sub\\b.txt", "b");
    Write("source\\.dot\\hidden.txt");
    Folder("target");
    Write("target\\a.txt", "old a");

    SetCurrentDirectoryA(scratch_.c_str());
    CopyTree((scratch_ + "source").c_str(), (scratch_ + "target").c_str());
    EXPECT_EQ(Contents(scratch_ + "target\\a.txt"), "new a") << "replaced";
    EXPECT_EQ(Contents(scratch_ + "target\\sub\\b.txt"), "b");
    EXPECT_FALSE(Exists(scratch_ + "target\\.dot"));
    EXPECT_EQ(CurrentDirectory(), scratch_ + "source") << "CopyTree ends in the source";

    // A relative destination means the folder seen from where the call is made.
    SetCurrentDirectoryA(scratch_.c_str());
    Folder("relative");
    CopyTree("source", "relative");
    EXPECT_EQ(Contents(scratch_ + "relative\\sub\\b.txt"), "b");

    SetCurrentDirectoryA(scratch_.c_str());
    CopyFolder((scratch_ + "source").c_str(), (scratch_ + "made\\by\\copy").c_str());
    EXPECT_EQ(Contents(scratch_ + "made\\by\\copy\\sub\\b.txt"), "b");
    EXPECT_EQ(CurrentDirectory(), WithoutBackslash(scratch_)) << "CopyFolder keeps the current directory";
}

TEST_F(FileUtilsTest, CopyQuotedListCopiesFilesAndFolderEntries) {
    Folder("work");
    Folder("work\\docs");
    Folder("work\\docs\\deep");
    Write("work\\one.txt", "1");
    Write("work\\二.txt", "2");
    Write("work\\docs\\d.txt", "d");
    Write("work\\docs\\deep\\e.txt", "e");
    SetCurrentDirectoryA((scratch_ + "work").c_str());
    CopyQuotedList("\"one.txt\" \"二.txt\" \"docs\\*.*\"", (scratch_ + "out").c_str(), nullptr);
    EXPECT_EQ(Contents(scratch_ + "out\\one.txt"), "1");
    EXPECT_EQ(Contents(scratch_ + "out\\二.txt"), "2");
    EXPECT_EQ(Contents(scratch_ + "out\\docs\\d.txt"), "d");
    EXPECT_EQ(Contents(scratch_ + "out\\docs\\deep\\e.txt"), "e");
    EXPECT_FALSE(Exists(scratch_ + "out\\docs\\*.*"));
    EXPECT_EQ(CurrentDirectory(), scratch_ + "work");

    CopyQuotedList("\"one.txt\" \"docs\\*.*\"", (scratch_ + "out2\\").c_str(), "inner\\");
    EXPECT_EQ(Contents(scratch_ + "out2\\inner\\one.txt"), "1");
    EXPECT_EQ(Contents(scratch_ + "out2\\inner\\docs\\deep\\e.txt"), "e");
}

TEST_F(FileUtilsTest, CopyQuotedListKeepsNamesInsideTheTarget) {
    Folder("work");
    Folder("work\\sub");
    Write("work\\evil.txt", "evil");
    Write("work\\sub\\x.txt", "x");
    struct Row {
        const char* name;
        const char* list;
    } rows[] = {
        {"parent folder", "\"..\\evil.txt\""},
        {"parent folder entry", "\"..\\*.*\""},
        {"parent inside a name", "\"a\\..\\..\\evil.txt\""},
        {"drive", "\"C:\\windows\\win.ini\""},
        {"drive-relative", "\"C:evil.txt\""},
        {"root", "\"\\windows\\win.ini\""},
        {"stream", "\"x.txt:evil\""},
    };
    int index = 0;
    for (const Row& row : rows) {
        // The target is one level down, so an escape would show beside it.
        std::string outer = scratch_ + "out" + std::to_string(index++);
        SetCurrentDirectoryA((scratch_ + "work\\sub").c_str());
        CopyQuotedList(row.list, (outer + "\\in").c_str(), nullptr);
        EXPECT_EQ(EntryCount(outer + "\\in"), 0) << row.name;
        EXPECT_EQ(EntryCount(outer), 1) << row.name << ": only the target folder";
    }
    SetCurrentDirectoryA((scratch_ + "work\\sub").c_str());
    CopyQuotedList("\"..\\evil.txt\" \"x.txt\"", (scratch_ + "mixed").c_str(), nullptr);
    EXPECT_EQ(Contents(scratch_ + "mixed\\x.txt"), "x") << "the good name of the list is still copied";
    EXPECT_EQ(EntryCount(scratch_ + "mixed"), 1);
}

TEST_F(FileUtilsTest, ShellCopyAndSpecialFolders) {
    Write("from.txt", "shell");
    Folder("to");
    std::string sources = scratch_ + "from.txt";
    sources.push_back('\0');  // The list ends with two zeros.
    EXPECT_EQ(ShellCopy(nullptr, sources.c_str(), (scratch_ + "to").c_str(),
                        FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI),
              0);
    EXPECT_EQ(Contents(scratch_ + "to\\from.txt"), "shell");

    char desktop[MAX_PATH];
    GetSpecialFolderPath(desktop, sizeof desktop, CSIDL_DESKTOP);
    ASSERT_GT(strlen(desktop), 3u);
    EXPECT_EQ(desktop[strlen(desktop) - 1], '\\');
    EXPECT_TRUE(IsFolder(desktop)) << desktop;
    char sendTo[MAX_PATH];
    GetSpecialFolderPath(sendTo, sizeof sendTo, CSIDL_SENDTO);
    EXPECT_EQ(sendTo[strlen(sendTo) - 1], '\\') << sendTo;
    char tiny[4];
    GetSpecialFolderPath(tiny, sizeof tiny, CSIDL_DESKTOP);
    EXPECT_STREQ(tiny, "") << "does not fit";
}

// A folder link inside the tree (here a Unix symbolic link, which Wine shows as
// a folder) must not lead the deletion or the copy into the linked folder.
TEST_F(FileUtilsTest, LinkedFoldersAreNotEntered) {
    // The scratch folders are emptied by the Windows side, which would follow a
    // link left by an earlier run; the Unix side clears this one.
    ASSERT_EQ(RunUnixCommand("rm -rf '" + UnixPath(scratch_) + "'* && mkdir -p '" + UnixPath(scratch_) + "'"), 0);
    Folder("elsewhere");
    Write("elsewhere\\precious.txt", "keep");
    Folder("tree");
    Write("tree\\a.txt");
    ASSERT_EQ(RunUnixCommand("ln -s '" + UnixPath(scratch_ + "elsewhere") + "' '" + UnixPath(scratch_ + "tree") +
                             "/link'"),
              0);
    ASSERT_TRUE(IsFolder(scratch_ + "tree\\link"));

    Folder("copy");
    CopyTree((scratch_ + "tree").c_str(), (scratch_ + "copy").c_str());
    EXPECT_FALSE(Exists(scratch_ + "copy\\link\\precious.txt"));
    EXPECT_TRUE(Exists(scratch_ + "copy\\a.txt"));

    DeleteTree((scratch_ + "tree").c_str());
    EXPECT_EQ(Contents(scratch_ + "elsewhere\\precious.txt"), "keep");
    EXPECT_FALSE(Exists(scratch_ + "tree\\a.txt"));
    // Windows removes a junction with RemoveDirectory, and the tree with it.
    // Wine 8 cannot remove a Unix link to a folder through the Windows calls,
    // so there the link, and the tree holding it, stay.
    RunUnixCommand("rm -f '" + UnixPath(scratch_ + "tree") + "/link'");
}

}  // namespace

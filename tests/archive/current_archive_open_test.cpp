// Opening real LZH archives, made by jlha and by unlha32.dll, through the
// drivers: what the status bar, the list and the tree show.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "archive/archive_views.h"
#include "archive/command_state.h"
#include "archive/current_archive.h"
#include "common/file_utils.h"
#include "common/path_utils.h"
#include "common/text.h"
#include "drivers/archive_driver.h"
#include "drivers/component_status.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/history_file.h"
#include "settings/settings.h"
#include "tests/archive/archive_views_test_window.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/test_paths.h"

namespace {

// One file of a fixture: its path below the source folder (UTF-8, jlha stores
// it in Shift-JIS) and its content; a path ending in "/" is an empty folder.
struct FixtureFile {
    std::string path;
    std::string content;
};

class CurrentArchiveOpen : public ::testing::Test {
protected:
    void SetUp() override {
        name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        scratch = MakeScratchFolder("current_archive_" + name);
        CopyText(WorkFolder, (scratch + "work\\").c_str());
        CreateDirectoryA(WorkFolder, nullptr);
        Settings.BehaviourSettings.ShowOpenProgress = 0;
        Settings.BehaviourSettings.ShowResult = 0;
        Settings.ViewSettings.SortCommand = IDM_SORT_STORAGE_ORDER;
        Settings.ViewSettings.SortReverse = 0;
        window = CreateViewTestWindow();
    }
    void TearDown() override {
        DestroyViewTestWindow(window);
        DestroyDriverTable();
        SetDllDirectoryA(nullptr);
    }
    // The drivers, with the bundled archivers reachable or not.
    void StartDrivers(bool withBundledArchivers) {
        SetDllDirectoryA(withBundledArchivers ? BuildBinFolder().c_str() : (scratch + "none\\").c_str());
        BuildDriverTable(window);
    }
    // Runs jlha in a fresh source folder holding the files; the archive lands in
    // the scratch folder. `members` are jlha's arguments. jlha (a Java program)
    // writes the UTF-8 names in Shift-JIS only when LC_ALL names a Japanese
    // locale: with LC_MESSAGES=C beside LANG it writes question marks.
    std::string MakeJlhaArchive(const std::string& archiveName, const std::vector<FixtureFile>& files,
                                const std::string& members) {
        std::string source = UnixPath(scratch) + "src_" + archiveName;
        std::string script = "set -e; rm -rf '" + source + "'; mkdir -p '" + source + "'; cd '" + source + "'; ";
        for (const FixtureFile& file : files) {
            if (file.path.back() == '/') {
                script += "mkdir -p '" + file.path + "'; ";
            } else {
                script += "mkdir -p \"$(dirname '" + file.path + "')\"; printf '%s' '" + file.content + "' > '" +
                          file.path + "'; ";
            }
        }
        script += "LC_ALL=ja_JP.UTF-8 jlha a '" + UnixPath(scratch) + archiveName + "' " + members + " >/dev/null 2>&1";
        EXPECT_EQ(RunUnixCommand(script), 0) << archiveName;
        return scratch + archiveName;
    }

    std::string name, scratch;
    HWND window = nullptr;
};

TEST_F(CurrentArchiveOpen, JlhaArchivesOfEachShape) {
    StartDrivers(true);
    struct Case {
        const char* name;
        std::vector<FixtureFile> files;
        const char* members;
        const char* fileCount;
        std::vector<std::string> rows;  // Column 0, storage order.
        std::vector<std::string> folders;  // Column 6.
        std::vector<std::string> tree;  // Below the archive-name node.
    };
    const Case cases[] = {
        {"flat.lzh", {{"a.txt", "alpha"}, {"b.txt", "bb"}}, "a.txt b.txt", "ファイル数:   2個",
         {"a.txt", "b.txt"}, {"", ""}, {"----"}},
        {"nested.lzh", {{"docs/img/p.bmp", "ppp"}, {"docs/readme.txt", "r"}}, "docs/img/p.bmp docs/readme.txt",
         "ファイル数:   2個", {"p.bmp", "readme.txt"}, {"docs/img/", "docs/"}, {"----", "  docs", "    img"}},
        {"shiftjis.lzh", {{"表示.txt", "hello"}, {"ソフト/能力.txt", "x"}}, "表示.txt ソフト/能力.txt",
         "ファイル数:   2個", {"表示.txt", "能力.txt"}, {"", "ソフト/"}, {"----", "  ソフト"}},
        {"folder_entry.lzh", {{"emptydir/", ""}, {"top.txt", "t"}}, "emptydir top.txt", "ファイル数:   1個",
         {"top.txt"}, {""}, {"----", "  emptydir"}},
        {"empty.lzh", {}, "nothing-to-add", "ファイル数:   0個", {}, {}, {"----"}},
    };
    for (const Case& c : cases) {
        std::string path = MakeJlhaArchive(c.name, c.files, c.members);
        DialogRobot robot;
        ASSERT_EQ(OpenArchive(window, path.c_str()), 1) << c.name << " " << robot.Describe();
        EXPECT_TRUE(robot.Seen().empty()) << c.name << " " << robot.Describe();
        EXPECT_EQ(CurrentArchive.IsOpen, 1) << c.name;
        EXPECT_EQ(CurrentArchive.FormatId, 0) << c.name;
        EXPECT_EQ(StatusPart(window, 0), "[LZH]") << c.name;
        EXPECT_EQ(StatusPart(window, 1), c.fileCount) << c.name;
        EXPECT_EQ(ListColumn(window, 0), c.rows) << c.name;
        EXPECT_EQ(ListColumn(window, 6), c.folders) << c.name;
        std::vector<std::string> tree = TreeLines(window);
        ASSERT_FALSE(tree.empty()) << c.name;
        EXPECT_EQ(tree.front(), c.name) << c.name;
        EXPECT_EQ(std::vector<std::string>(tree.begin() + 1, tree.end()), c.tree) << c.name;
        EXPECT_EQ(std::string(HistoryList[0]), path) << c.name;
    }
}

TEST_F(CurrentArchiveOpen, RowColumnsAndStatusOfAStoredMember) {
    StartDrivers(true);
    std::string path = MakeJlhaArchive("columns.lzh", {{"ten.txt", "0123456789"}}, "-z ten.txt");
    ASSERT_EQ(OpenArchive(window, path.c_str()), 1);
    ASSERT_EQ(ListRowCount(window), 1);
    EXPECT_EQ(ListCell(window, 0, 1), "10");
    EXPECT_EQ(ListCell(window, 0, 2), "10");
    EXPECT_EQ(ListCell(window, 0, 3), "100%");
    EXPECT_EQ(ListCell(window, 0, 4), "-lh0-");
    std::string stamp = ListCell(window, 0, 5);
    EXPECT_EQ(stamp.size(), 19u) << stamp;
    EXPECT_EQ(stamp.substr(0, 2), "20") << stamp;
    EXPECT_EQ(ListCell(window, 0, 8), "1");
    EXPECT_EQ(StatusPart(window, 2), "合計サイズ:        10Byte");
    char size[64];
    FormatText(size, sizeof size, "書庫サイズ:%10luByte", (unsigned long)FileSize32(path.c_str()));
    EXPECT_EQ(StatusPart(window, 3), size);
}

// A tar holding a member of 5 GiB (a sparse file: its data part takes no room)
// and one of 10 bytes: the record shows 0xFFFFFFFF for the large one, and the
// status bar adds the whole sizes the library gives.
TEST_F(CurrentArchiveOpen, StatusBarTotalOfMembersOver4GiB) {
    StartDrivers(true);
    std::string path = scratch + "huge.tar";
    const unsigned long long huge = 5ull << 30;
    // A ustar header with the size in octal (5 GiB fits its eleven digits).
    auto header = [&](const char* name, unsigned long long size) {
        std::string h(512, '\0');
        memcpy(&h[0], name, strlen(name));
        memcpy(&h[100], "0000644", 7);
        memcpy(&h[108], "0000000", 7);
        memcpy(&h[116], "0000000", 7);
        char number[16];
        snprintf(number, sizeof number, "%011llo", size);
        memcpy(&h[124], number, 11);
        memcpy(&h[136], "00000000000", 11);
        h[156] = '0';
        memcpy(&h[257], "ustar\0" "00", 8);
        memset(&h[148], ' ', 8);
        unsigned sum = 0;
        for (unsigned char c : h) sum += c;
        snprintf(number, sizeof number, "%06o", sum);
        memcpy(&h[148], number, 7);
        return h;
    };
    std::string head = header("ten.txt", 10) + std::string("0123456789") + std::string(502, '\0') +
                       header("big.bin", huge);
    ASSERT_TRUE(WriteWholeFile(path, head));
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end;
    end.QuadPart = (LONGLONG)(head.size() + huge + 1024);  // The data and the two end blocks, all zeros.
    EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file));
    CloseHandle(file);

    ASSERT_EQ(OpenArchive(window, path.c_str()), 1);
    ASSERT_EQ(ListRowCount(window), 2);
    EXPECT_EQ(ListCell(window, 1, 1), "4294967295") << "the record's capped size";
    EXPECT_EQ(StatusPart(window, 2), "合計サイズ:5368709130Byte");
    CloseArchive(window, 0);
    DeleteFileA(path.c_str());
}

TEST_F(CurrentArchiveOpen, TreeFoldersFilterTheList) {
    StartDrivers(true);
    std::string path = MakeJlhaArchive("filters.lzh", {{"a/x.txt", "x"}, {"a/b/y.txt", "y"}}, "a/x.txt a/b/y.txt");
    ASSERT_EQ(OpenArchive(window, path.c_str()), 1);
    EXPECT_EQ(TreeLines(window), (std::vector<std::string>{"filters.lzh", "----", "  a", "    b"}));
    struct Case {
        std::vector<std::string> node;
        std::vector<std::string> rows;
    };
    const Case cases[] = {{{"----", "a"}, {"x.txt"}},
                          {{"----", "a", "b"}, {"y.txt"}},
                          {{"----"}, {}},
                          {{"filters.lzh"}, {"x.txt", "y.txt"}}};
    for (const Case& c : cases) {
        ASSERT_TRUE(SelectTreeNode(window, c.node)) << c.node.back();
        ShowSelectedFolder(window);
        EXPECT_EQ(ListColumn(window, 0), c.rows) << c.node.back();
    }
}

TEST_F(CurrentArchiveOpen, SizeOrderPutsNineBeforeTen) {
    StartDrivers(true);
    std::string path = MakeJlhaArchive("sizes.lzh", {{"ten.txt", "0123456789"}, {"nine.txt", "012345678"}},
                                       "-z ten.txt nine.txt");
    ASSERT_EQ(OpenArchive(window, path.c_str()), 1);
    Settings.ViewSettings.SortReverse = 0;
    SortMembers(window, IDM_SORT_ORIGINAL_SIZE);
    EXPECT_EQ(ListColumn(window, 0), (std::vector<std::string>{"nine.txt", "ten.txt"}));
    Settings.ViewSettings.SortReverse = 1;
    SortMembers(window, IDM_SORT_ORIGINAL_SIZE);
    EXPECT_EQ(ListColumn(window, 0), (std::vector<std::string>{"ten.txt", "nine.txt"}));
    SortMembers(window, IDM_SORT_NAME);
    EXPECT_EQ(ListColumn(window, 0), (std::vector<std::string>{"ten.txt", "nine.txt"}));
}

TEST_F(CurrentArchiveOpen, ArchiveMadeByUnlha32AndItsSelfExtractingForm) {
    StartDrivers(true);
    std::string source = scratch + "source\\";
    CreateDirectoryA(source.c_str(), nullptr);
    CreateDirectoryA((source + "sub").c_str(), nullptr);
    ASSERT_TRUE(WriteWholeFile(source + "表示.txt", "hello"));
    ASSERT_TRUE(WriteWholeFile(source + "sub\\x.txt", "xx"));
    std::string path = scratch + "made.lzh";
    char previous[MAX_PATH];
    GetCurrentDirectoryA(sizeof previous, previous);
    SetCurrentDirectoryA(source.c_str());
    int32_t result = DriverTable[FormatLzh]->Compress(path.c_str(), "\"表示.txt\" \"sub\\*.*\" ");
    SetCurrentDirectoryA(previous);
    ASSERT_EQ(result, 0);
    ASSERT_EQ(OpenArchive(window, path.c_str()), 1);
    std::vector<std::string> rows = ListColumn(window, 0);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"x.txt", "表示.txt"}));
    EXPECT_EQ(StatusPart(window, 0), "[LZH]");

    ASSERT_EQ(DriverTable[FormatLzh]->MakeSfx(path.c_str(), scratch.c_str()), 0);
    std::string sfx = scratch + "made.exe";
    ASSERT_EQ(OpenArchive(window, sfx.c_str()), 1);
    EXPECT_EQ(CurrentArchive.FormatId, FormatLzh);
    EXPECT_EQ(CurrentArchive.IsSelfExtracting, 1);
    EXPECT_EQ(StatusPart(window, 0), "[LZH-SFX]");
    int edges[6] = {};
    SendMessageA(ArchiveStatusBar(window), SB_GETPARTS, 6, (LPARAM)edges);
    EXPECT_GE(edges[0], 68);
    EXPECT_GE(edges[4], 544);
    ArchiveCommandContext context = {true, CurrentArchive.FormatId, true, &ComponentStatus};
    EXPECT_FALSE(ComputeArchiveCommandState(context).makeSfx) << "already self-extracting";
}

TEST_F(CurrentArchiveOpen, DetectionByContentAndRefusals) {
    StartDrivers(true);
    std::string lzh = MakeJlhaArchive("really.lzh", {{"a.txt", "alpha"}}, "a.txt");
    std::string zipNamed = scratch + "really_lzh.zip";
    ASSERT_TRUE(CopyFileA(lzh.c_str(), zipNamed.c_str(), FALSE));
    {
        DialogRobot robot;
        ASSERT_EQ(OpenArchive(window, zipNamed.c_str()), 1) << robot.Describe();
        EXPECT_EQ(CurrentArchive.FormatId, FormatLzh) << "the ZIP driver refuses it, the content says LZH";
        EXPECT_EQ(StatusPart(window, 0), "[LZH]");
        EXPECT_EQ(ListColumn(window, 0), (std::vector<std::string>{"a.txt"}));
    }
    // A zero-byte file is no archive of any kind; what is on show stays.
    std::string zero = scratch + "zero.lzh";
    ASSERT_TRUE(WriteWholeFile(zero, ""));
    std::string text = scratch + "notes.lzh";
    ASSERT_TRUE(WriteWholeFile(text, "just some text, not an archive\r\n"));
    for (const std::string& path : {zero, text}) {
        DialogRobot robot;
        EXPECT_EQ(LoadArchive(window, path.c_str()), 0) << path;
        EXPECT_EQ(OpenArchive(window, path.c_str()), 0) << path;
        EXPECT_TRUE(robot.Seen().empty()) << path << " " << robot.Describe();
        EXPECT_EQ(std::string(CurrentArchive.ArchivePath), zipNamed) << path;
        EXPECT_EQ(CurrentArchive.EntryCount, 1) << path;
        EXPECT_STREQ(EntryTable[0].fileName, "a.txt") << path;
        EXPECT_EQ(CurrentArchive.IsOpen, 1) << path;
    }
}

TEST_F(CurrentArchiveOpen, MissingUnlha32ShowsNoMessage) {
    std::string path = MakeJlhaArchive("nolib.lzh", {{"a.txt", "alpha"}}, "a.txt");
    StartDrivers(false);
    ASSERT_FALSE(ComponentPresent(ComponentUnlha32));
    DialogRobot robot;
    EXPECT_EQ(OpenArchive(window, path.c_str()), 0);
    EXPECT_TRUE(robot.Seen().empty()) << robot.Describe();
    EXPECT_EQ(CurrentArchive.IsOpen, 0);
}

TEST_F(CurrentArchiveOpen, MoreMembersThanTheTableShowsTheFirst32767) {
    StartDrivers(true);
    // 100 folders of 328 files: 32 900 entries with the folder entries.
    std::string source = UnixPath(scratch) + "many";
    std::string script = "set -e; mkdir -p '" + source + "'; cd '" + source +
                         "'; for d in $(seq 0 99); do mkdir d$d; done; "
                         "seq 0 32799 | awk '{printf \"d%d/f%05d.txt\\n\", $1 % 100, $1}' | xargs touch; "
                         "jlha a ../many.lzh d* >/dev/null 2>&1";
    ASSERT_EQ(RunUnixCommand(script), 0);
    std::string path = scratch + "many.lzh";
    DialogRobot robot;
    robot.AnswerEverything();
    ASSERT_EQ(OpenArchive(window, path.c_str()), 1) << robot.Describe();
    ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
    EXPECT_EQ(robot.Seen()[0].caption, "お知らせ");
    EXPECT_NE(robot.Seen()[0].text.find("32767"), std::string::npos) << robot.Describe();
    EXPECT_EQ(CurrentArchive.EntryCount, EntryTableCapacity);
    int folders = 0;
    for (int i = 0; i < EntryTableCapacity; ++i) folders += *FileNamePart(EntryTable[i].fileName) == '\0';
    EXPECT_EQ(ListRowCount(window), EntryTableCapacity - folders);
    char count[64];
    FormatText(count, sizeof count, "ファイル数:%4d個", EntryTableCapacity - folders);
    EXPECT_EQ(StatusPart(window, 1), count);
}

TEST_F(CurrentArchiveOpen, ProgressDialogOpensAndItsCancelLeavesNothingOpen) {
    StartDrivers(true);
    std::string source = UnixPath(scratch) + "some";
    ASSERT_EQ(RunUnixCommand("set -e; mkdir -p '" + source + "/f'; cd '" + source +
                             "'; seq 0 2999 | sed 's|^|f/m|; s|$|.txt|' | xargs touch; "
                             "jlha a ../some.lzh f >/dev/null 2>&1"),
              0);
    std::string path = scratch + "some.lzh";
    Settings.BehaviourSettings.ShowOpenProgress = 1;
    {
        DialogRobot robot;
        robot.AnswerEverything([](HWND) { return 0; });  // Let the dialog run to its end.
        ASSERT_EQ(OpenArchive(window, path.c_str()), 1);
        EXPECT_EQ(CurrentArchive.IsOpen, 1);
        EXPECT_EQ(ListRowCount(window), 3000);
        ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
    }
    CloseArchive(window, 0);
    CopyText(HistoryList[0], "previous.lzh");
    {
        DialogRobot robot;
        robot.AnswerEverything([](HWND) { return IDOK; });  // "中止" at once.
        ASSERT_EQ(OpenArchive(window, path.c_str()), 1) << "a cancelled open counts as done";
        ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
        EXPECT_EQ(CurrentArchive.IsOpen, 0);
        EXPECT_EQ(ListRowCount(window), 0);
        EXPECT_TRUE(TreeLines(window).empty());
        char caption[64] = {};
        GetWindowTextA(window, caption, sizeof caption);
        EXPECT_STREQ(caption, "Pakelo");
        EXPECT_STREQ(HistoryList[0], "previous.lzh") << "the history is not updated";
    }
}

}  // namespace

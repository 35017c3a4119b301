// The views built from an entry table, against windows the test makes.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "archive/archive_views.h"
#include "archive/current_archive.h"
#include "common/shared_dialogs.h"
#include "common/text.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "tests/archive/archive_views_test_window.h"
#include "tests/support/test_paths.h"

namespace {

class ArchiveViewsBuild : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = MakeScratchFolder("archive_views_build");
        CopyText(WorkFolder, (scratch + "work\\").c_str());
        CreateDirectoryA(WorkFolder, nullptr);
        Settings.ViewSettings.SortCommand = IDM_SORT_STORAGE_ORDER;
        Settings.ViewSettings.SortReverse = 0;
        window = CreateViewTestWindow();
    }
    void TearDown() override { DestroyViewTestWindow(window); }

    // An archive file of the given content beside the work folder.
    std::string MakeArchiveFile(const std::string& name, const std::string& content) {
        std::string path = scratch + name;
        EXPECT_TRUE(WriteWholeFile(path, content));
        return path;
    }
    int ImageOfRow(int row) {
        LVITEMA item = {};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        SendMessageA(GetDlgItem(window, IDC_LIST_VIEW), LVM_GETITEMA, 0, (LPARAM)&item);
        return item.iImage;
    }
    void Open() {
        ASSERT_EQ(BuildArchiveViews(nullptr, window, nullptr), 1);
        CurrentArchive.IsOpen = 1;
    }

    std::string scratch;
    HWND window = nullptr;
};

const std::vector<TestMember> MixedMembers = {
    {"a/x.txt", 100, 40},    {"a/b/y.txt", 50, 50}, {"dir/", 0, 0},       {"README", 7, 7},
    {"表示.txt", 3, 2},      {"notes.TXT", 20, 10}, {"b\\z.doc", 1000, 10},
};

TEST_F(ArchiveViewsBuild, StatusBarCaptionRowsTypesAndTree) {
    std::string path = MakeArchiveFile("test.lzh", std::string(24, 'L'));
    LoadTestEntries(path, 0, MixedMembers);
    Open();

    EXPECT_EQ(StatusPart(window, 0), "[LZH]");
    EXPECT_EQ(StatusPart(window, 1), "ファイル数:   6個") << "the folder entry dir/ is no file";
    EXPECT_EQ(StatusPart(window, 2), "合計サイズ:      1180Byte");
    EXPECT_EQ(StatusPart(window, 3), "書庫サイズ:        24Byte");
    EXPECT_EQ(StatusPart(window, 4), "全体圧縮率:  2%");
    int edges[8] = {};
    EXPECT_EQ(SendMessageA(GetDlgItem(window, IDC_STATUS_BAR), SB_GETPARTS, 8, (LPARAM)edges), 6);
    // The least widths; a part grows where its text needs more in the font.
    EXPECT_GE(edges[0], 38);
    EXPECT_GE(edges[4], 514);

    char caption[400] = {};
    GetWindowTextA(window, caption, sizeof caption);
    EXPECT_EQ(std::string(caption), "Pakelo(" + path + ")");

    ASSERT_EQ(ListRowCount(window), 6);
    EXPECT_EQ(ListColumn(window, 0),
              (std::vector<std::string>{"x.txt", "y.txt", "README", "表示.txt", "notes.TXT", "z.doc"}));
    EXPECT_EQ(ListColumn(window, 6), (std::vector<std::string>{"a/", "a/b/", "", "", "", "b/"}))
        << "backslashes became slashes";
    EXPECT_EQ(ListColumn(window, 8), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(ListCell(window, 0, 1), "100");
    EXPECT_EQ(ListCell(window, 0, 2), "40");
    EXPECT_EQ(ListCell(window, 0, 3), "40%");
    EXPECT_EQ(ListCell(window, 0, 4), "-lh5-");
    EXPECT_EQ(ListCell(window, 0, 5), "2024/03/09 12:30:00");
    EXPECT_STREQ(EntryTable[6].fileName, "b/z.doc");

    // README has no type: image 0 and the unknown type; the three .txt members share a slot.
    EXPECT_EQ(ImageOfRow(2), 0);
    EXPECT_EQ(ListCell(window, 2, 7), "不明なファイル");
    EXPECT_EQ(ImageOfRow(0), 1);
    EXPECT_EQ(ImageOfRow(3), 1);
    EXPECT_EQ(ImageOfRow(4), 1) << "extensions are compared in small letters";
    EXPECT_EQ(ListCell(window, 0, 7), ListCell(window, 4, 7));
    EXPECT_EQ(ImageOfRow(5), 2);
    EXPECT_STREQ(CurrentArchive.TypeExtensions[0], "_notypes_");
    EXPECT_STREQ(CurrentArchive.TypeExtensions[1], ".txt");
    EXPECT_STREQ(CurrentArchive.TypeExtensions[2], ".doc");
    EXPECT_STREQ(CurrentArchive.TypeExtensions[3], "");
    EXPECT_EQ(ImageList_GetImageCount(CurrentArchive.LargeIcons), 3);
    EXPECT_EQ(ImageList_GetImageCount(CurrentArchive.SmallIcons), 3);
    EXPECT_EQ(ImageList_GetImageCount(CurrentArchive.TreeIcons), 2);
    EXPECT_STRNE(CurrentArchive.TypeNames[2], "") << "read through row 5, the .doc slot has its name";

    EXPECT_EQ(TreeLines(window), (std::vector<std::string>{"test.lzh", "----", "  a", "    b", "  dir", "  b"}));
}

TEST_F(ArchiveViewsBuild, TreeSelectionFiltersTheList) {
    LoadTestEntries(MakeArchiveFile("nest.lzh", "x"), 0,
                    {{"a/x.txt", 1, 1}, {"a/b/y.txt", 1, 1}, {"top.txt", 1, 1}, {"/a/rooted.txt", 1, 1}});
    Open();
    struct Case {
        std::vector<std::string> node;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {{"----", "a"}, {"x.txt", "rooted.txt"}},
        {{"----", "a", "b"}, {"y.txt"}},
        {{"----"}, {"top.txt"}},
        {{"nest.lzh"}, {"x.txt", "y.txt", "top.txt", "rooted.txt"}},
    };
    for (const Case& c : cases) {
        std::string name = c.node.back();
        ASSERT_TRUE(SelectTreeNode(window, c.node)) << name;
        ShowSelectedFolder(window);
        EXPECT_EQ(ListColumn(window, 0), c.rows) << "node " << name;
        EXPECT_EQ(ListCell(window, 0, 8), "1") << "numbers restart with each fill, node " << name;
    }
}

TEST_F(ArchiveViewsBuild, OnlyFilesInTheFolderOfTheExampleTree) {
    LoadTestEntries(MakeArchiveFile("example.lzh", "x"), 0, {{"a/x.txt", 1, 1}, {"a/b/y.txt", 1, 1}});
    Open();
    EXPECT_EQ(TreeLines(window), (std::vector<std::string>{"example.lzh", "----", "  a", "    b"}));
    ASSERT_TRUE(SelectTreeNode(window, {"----"}));
    ShowSelectedFolder(window);
    EXPECT_EQ(ListRowCount(window), 0) << "nothing lies at the top";
}

TEST_F(ArchiveViewsBuild, SortsByEachOrderAndReversed) {
    LoadTestEntries(MakeArchiveFile("sort.lzh", "x"), 0,
                    {{"c/Beta.txt", 10, 3}, {"alpha.doc", 9, 9}, {"a/Gamma", 100, 20}, {"b/delta.TXT", 1000, 0}});
    const char* methods[] = {"-lh5-", "-lh0-", "-lh6-", "-lh7-"};
    const int years[] = {2024, 2023, 2025, 2022};
    for (int i = 0; i < 4; ++i) {
        CopyText(EntryTable[i].method, methods[i]);
        EntryTable[i].date = (uint16_t)(((years[i] - 1980) << 9) | (1 << 5) | 1);
    }
    Open();
    struct Case {
        uint32_t command;
        std::vector<std::string> names;  // Empty: checked as ordered by the column's texts.
    };
    const Case cases[] = {
        {IDM_SORT_NAME, {"alpha.doc", "Beta.txt", "delta.TXT", "Gamma"}},
        {IDM_SORT_ORIGINAL_SIZE, {"alpha.doc", "Beta.txt", "Gamma", "delta.TXT"}},
        {IDM_SORT_PACKED_SIZE, {"delta.TXT", "Beta.txt", "alpha.doc", "Gamma"}},
        {IDM_SORT_RATIO, {"delta.TXT", "Gamma", "Beta.txt", "alpha.doc"}},
        {IDM_SORT_METHOD, {"alpha.doc", "Beta.txt", "Gamma", "delta.TXT"}},
        {IDM_SORT_DATE, {"delta.TXT", "alpha.doc", "Beta.txt", "Gamma"}},
        {IDM_SORT_FOLDER, {"alpha.doc", "Gamma", "delta.TXT", "Beta.txt"}},
        {IDM_SORT_TYPE, {}},
        {IDM_SORT_STORAGE_ORDER, {"Beta.txt", "alpha.doc", "Gamma", "delta.TXT"}},
    };
    for (uint8_t reverse = 0; reverse < 2; ++reverse) {
        Settings.ViewSettings.SortReverse = reverse;
        for (const Case& c : cases) {
            SortMembers(window, c.command);
            if (c.names.empty()) {
                std::vector<std::string> types = ListColumn(window, 7);
                for (size_t i = 1; i < types.size(); ++i) {
                    int order = CompareColumnTexts(types[i - 1].c_str(), types[i].c_str(), false);
                    EXPECT_TRUE(reverse ? order >= 0 : order <= 0) << c.command << " reverse " << (int)reverse;
                }
                continue;
            }
            std::vector<std::string> expected = c.names;
            if (reverse) std::reverse(expected.begin(), expected.end());
            EXPECT_EQ(ListColumn(window, 0), expected) << c.command << " reverse " << (int)reverse;
        }
    }
}

// The list keeps no rows of its own and marks rows by their place: a sort
// moves the selection and the focus along with their members, and typing a
// name's first letters finds it in the order shown.
TEST_F(ArchiveViewsBuild, SortMovesSelectionWithItsRowsAndTypingFindsANameAsShown) {
    LoadTestEntries(MakeArchiveFile("marks.lzh", "x"), 0,
                    {{"c/Beta.txt", 10, 3}, {"alpha.doc", 9, 9}, {"a/Gamma", 100, 20}, {"b/delta.TXT", 1000, 0}});
    Open();
    HWND list = GetDlgItem(window, IDC_LIST_VIEW);
    ASSERT_TRUE(GetWindowLongPtrA(list, GWL_STYLE) & LVS_OWNERDATA);
    auto placeOf = [&](const std::string& name) {
        std::vector<std::string> names = ListColumn(window, 0);
        auto found = std::find(names.begin(), names.end(), name);
        return found == names.end() ? -1 : (int)(found - names.begin());
    };
    auto marked = [&](UINT flag) {
        std::vector<std::string> names;
        for (int place = ListView_GetNextItem(list, -1, flag); place >= 0;
             place = ListView_GetNextItem(list, place, flag))
            names.push_back(ListCell(window, place, 0));
        return names;
    };
    ListView_SetItemState(list, placeOf("alpha.doc"), LVIS_SELECTED, LVIS_SELECTED);
    ListView_SetItemState(list, placeOf("Gamma"), LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    for (uint8_t reverse = 0; reverse < 2; ++reverse) {
        Settings.ViewSettings.SortReverse = reverse;
        SortMembers(window, IDM_SORT_NAME);
        std::vector<std::string> expected = {"alpha.doc", "Gamma"};
        if (reverse) std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(marked(LVNI_SELECTED), expected) << "reverse " << (int)reverse;
        EXPECT_EQ(marked(LVNI_FOCUSED), std::vector<std::string>{"Gamma"}) << "reverse " << (int)reverse;
    }
    Settings.ViewSettings.SortReverse = 0;
    SortMembers(window, IDM_SORT_PACKED_SIZE);  // delta.TXT, Beta.txt, alpha.doc, Gamma
    SetFocus(list);
    SendMessageA(list, WM_CHAR, 'b', 1);  // A repeat count of one, as a key press gives.
    EXPECT_EQ(marked(LVNI_FOCUSED), std::vector<std::string>{"Beta.txt"});
}

TEST_F(ArchiveViewsBuild, SelfExtractingFileWidensTheStatusBarUnlessAPluginListedIt) {
    struct Case {
        const char* name;
        int format;
        const char* content;
        const char* part0;
        int firstEdge;
        uint8_t sfx;
    };
    const Case cases[] = {
        {"lzh with MZ", 0, "MZ\x90", "[LZH-SFX]", 68, 1},
        {"zip with MZ", 1, "MZ", "[ZIP-SFX]", 68, 1},
        {"zip without", 1, "PK", "[ZIP]", 38, 0},
        {"one byte", 0, "M", "[LZH]", 38, 0},
        {"plug-in with MZ", 12, "MZ", "[ETC]", 38, 0},
    };
    for (const Case& c : cases) {
        LoadTestEntries(MakeArchiveFile("sfx.exe", c.content), c.format, {{"a.txt", 1, 1}});
        CurrentArchive.IsSelfExtracting = 0x55;
        Open();
        EXPECT_EQ(CurrentArchive.IsSelfExtracting, c.sfx) << c.name;
        EXPECT_EQ(StatusPart(window, 0), c.part0) << c.name;
        int edges[6] = {};
        SendMessageA(GetDlgItem(window, IDC_STATUS_BAR), SB_GETPARTS, 6, (LPARAM)edges);
        EXPECT_GE(edges[0], c.firstEdge) << c.name << ": at least, more where the text needs it";
        EXPECT_EQ(edges[5], 2000) << c.name;
        CloseArchive(window, 1);
    }
}

TEST_F(ArchiveViewsBuild, CloseEmptiesTheViewsAndResetsStatusBarAndCaption) {
    LoadTestEntries(MakeArchiveFile("close.lzh", "x"), 0, {{"a/x.txt", 1, 1}});
    Open();
    CloseArchive(window, 0);
    EXPECT_EQ(CurrentArchive.IsOpen, 0);
    EXPECT_EQ(ListRowCount(window), 0);
    EXPECT_TRUE(TreeLines(window).empty());
    EXPECT_EQ(CurrentArchive.TypeExtensions, nullptr);
    EXPECT_EQ(CurrentArchive.LargeIcons, nullptr);
    char caption[64] = {};
    GetWindowTextA(window, caption, sizeof caption);
    EXPECT_STREQ(caption, "Pakelo");
    EXPECT_EQ(SendMessageA(GetDlgItem(window, IDC_STATUS_BAR), SB_GETPARTS, 0, 0), 1);
    EXPECT_EQ(StatusPart(window, 0), "");
    CloseArchive(window, 0);  // Nothing open: nothing happens.
}

TEST_F(ArchiveViewsBuild, EmptyArchiveShowsNoRowsAndZeroRatio) {
    LoadTestEntries(MakeArchiveFile("empty.lzh", std::string(1, '\0')), 0, {});
    Open();
    EXPECT_EQ(ListRowCount(window), 0);
    EXPECT_EQ(StatusPart(window, 1), "ファイル数:   0個");
    EXPECT_EQ(StatusPart(window, 4), "全体圧縮率:  0%");
    EXPECT_EQ(TreeLines(window), (std::vector<std::string>{"empty.lzh", "----"}));
}

// Member names come from the archive: their types are asked of the shell by
// name alone, and no name reaches the disk whatever it says.
TEST_F(ArchiveViewsBuild, HostileNamesMakeNoFile) {
    std::string longName(300, 'n');
    LoadTestEntries(MakeArchiveFile("hostile.lzh", "x"), 0,
                    {{"CON.txt", 1, 1},
                     {"a:b.exe", 1, 1},
                     {"x.t?t", 1, 1},
                     {"trail.pdf ", 1, 1},
                     {"dots.", 1, 1},
                     {"..", 1, 1},
                     {"../../up.htm", 1, 1},
                     {"sub/NUL.doc", 1, 1},
                     {longName + ".bmp", 1, 1}});
    Open();
    EXPECT_EQ(ListRowCount(window), 9);
    for (int row = 0; row < 9; ++row) EXPECT_FALSE(ListCell(window, row, 7).empty()) << "row " << row;

    auto entriesOf = [](const std::string& folder) {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
        for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileA(search, &found))
            if (strcmp(found.cFileName, ".") && strcmp(found.cFileName, "..")) names.push_back(found.cFileName);
        if (search != INVALID_HANDLE_VALUE) FindClose(search);
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_TRUE(entriesOf(WorkFolder).empty());
    EXPECT_EQ(entriesOf(scratch), (std::vector<std::string>{"hostile.lzh", "work"}));
}

// The progress dialog stands in as a plain window with the dialog's line and bar.
struct FakeProgressDialog {
    HWND dialog;
    HWND bar;
};

LRESULT CALLBACK CancelOnUserMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) CancelRequested = 1;
    return DefWindowProcA(window, message, wParam, lParam);
}

FakeProgressDialog MakeFakeProgressDialog() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = CancelOnUserMessage;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "PakeloFakeProgress";
    RegisterClassA(&windowClass);
    HWND dialog = CreateWindowA("PakeloFakeProgress", "", WS_POPUP, 10, 10, 200, 100, nullptr, nullptr,
                                nullptr, nullptr);
    CreateWindowA("STATIC", "", WS_CHILD | WS_VISIBLE, 0, 40, 200, 20, dialog, (HMENU)1225, nullptr, nullptr);
    HWND bar = CreateWindowA(PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 20, dialog, (HMENU)1218, nullptr,
                             nullptr);
    SendMessageA(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    return {dialog, bar};
}

std::string WindowText(HWND window) {
    char text[300] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

TEST_F(ArchiveViewsBuild, ProgressDialogFollowsTheBuildAndItsCancelStopsIt) {
    std::vector<TestMember> members;
    for (int i = 0; i < 50; ++i) members.push_back({"f/m" + std::to_string(i) + ".txt", 1, 1});
    FakeProgressDialog progress = MakeFakeProgressDialog();

    LoadTestEntries(MakeArchiveFile("progress.lzh", "x"), 0, members);
    CancelRequested = 0;
    ASSERT_EQ(BuildArchiveViews(progress.dialog, window, progress.bar), 1);
    EXPECT_EQ(WindowText(progress.dialog), "progress.lzhを開いています...");
    EXPECT_EQ(WindowText(GetDlgItem(progress.dialog, 1225)), "ツリービューを構築しています....");
    EXPECT_EQ(SendMessageA(progress.bar, PBM_GETPOS, 0, 0), 49 * 30 / 50 + 70);
    EXPECT_EQ(ListRowCount(window), 50);
    CurrentArchive.IsOpen = 1;
    CloseArchive(window, 0);

    // The cancel arrives as a message that the first step dispatches.
    LoadTestEntries(MakeArchiveFile("progress.lzh", "x"), 0, members);
    CancelRequested = 0;
    MSG pending;
    while (PeekMessageA(&pending, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&pending);
    PostMessageA(progress.dialog, WM_APP, 0, 0);
    EXPECT_EQ(BuildArchiveViews(progress.dialog, window, progress.bar), 0);
    EXPECT_EQ(WindowText(GetDlgItem(progress.dialog, 1225)), "基本プロセス実行中...");
    EXPECT_EQ(ListRowCount(window), 0);
    EXPECT_TRUE(TreeLines(window).empty());
    CurrentArchive.IsOpen = 1;
    CloseArchive(window, 0);
    CancelRequested = 0;

    // Without a dialog the build does not look at the cancel flag (only the
    // sort's comparisons dispatch messages then).
    PostMessageA(progress.dialog, WM_APP, 0, 0);
    EXPECT_EQ(BuildArchiveViews(nullptr, window, nullptr), 1);
    EXPECT_EQ(ListRowCount(window), 50);
    DestroyWindow(progress.dialog);
    while (PeekMessageA(&pending, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&pending);
    CancelRequested = 0;
}

// What a message dispatched in the middle of a sort tries to do to the views.
struct ReentryAttempt {
    HWND window;
    bool ran;
    bool refilled;
    int rowsSeen;
};
ReentryAttempt reentry;

LRESULT CALLBACK ReenterViews(HWND helper, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP && !reentry.ran) {
        reentry.ran = true;
        reentry.refilled = FillMemberList(reentry.window, nullptr, nullptr);
        CloseArchive(reentry.window, 0);
        SortMembers(reentry.window, IDM_SORT_NAME);
        reentry.rowsSeen = ListRowCount(reentry.window);
    }
    return DefWindowProcA(helper, message, wParam, lParam);
}

TEST_F(ArchiveViewsBuild, ViewChangesAskedForDuringASortWaitTheirTurn) {
    std::vector<TestMember> members;
    for (int i = 0; i < 300; ++i) members.push_back({"m" + std::to_string(299 - i) + ".txt", (uint32_t)i, 1});
    LoadTestEntries(MakeArchiveFile("reentry.lzh", "x"), 0, members);
    Open();
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = ReenterViews;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "PakeloReentry";
    RegisterClassA(&windowClass);
    HWND helper = CreateWindowA("PakeloReentry", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    reentry = {window, false, true, -1};
    MSG pending;
    while (PeekMessageA(&pending, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&pending);
    PostMessageA(helper, WM_APP, 0, 0);
    SortMembers(window, IDM_SORT_ORIGINAL_SIZE);
    EXPECT_TRUE(reentry.ran) << "the sort dispatches messages";
    EXPECT_FALSE(reentry.refilled);
    EXPECT_EQ(reentry.rowsSeen, 300);
    EXPECT_EQ(CurrentArchive.IsOpen, 1) << "the close waits until the sort is done";
    ASSERT_EQ(ListRowCount(window), 300);
    EXPECT_EQ(ListCell(window, 0, 1), "0");
    EXPECT_EQ(ListCell(window, 299, 1), "299");
    DestroyWindow(helper);
}

}  // namespace

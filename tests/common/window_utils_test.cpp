#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <dlgs.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/window_utils.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/platform.h"
#include "tests/support/test_paths.h"

namespace {

TEST(MultipleSelection, DialogBufferBecomesFolderZeroAndQuotedNames) {
    struct Row {
        const char* name;
        std::string buffer;  // As the dialog fills it, with its zeros.
        size_t offset;
        size_t capacity;
        int result;
        std::string expected;  // Up to and including the terminating zero.
    } rows[] = {
        {"two files in the root of C", std::string("C:\0a\0b\0\0", 9), 3, 64, 1, std::string("C:\0\"a\" \"b\"\0", 11)},
        {"two files in a folder", std::string("C:\\dir\0a.txt\0b.txt\0\0", 21), 7, 64, 1,
         std::string("C:\\dir\0\"a.txt\" \"b.txt\"\0", 23)},
        {"one file: the full path is cut before the name", std::string("C:\\dir\\a.txt\0\0", 14), 7, 64, 1,
         std::string("C:\\dir\0\"a.txt\"\0", 15)},
        {"Shift-JIS names", std::string("D:\\表\0ソ.lzh\0能\0\0", 17), 6, 64, 1,
         std::string("D:\\表\0\"ソ.lzh\" \"能\"\0", 20)},
        {"exact fit", std::string("C:\0a\0b\0\0", 9), 3, 11, 1, std::string("C:\0\"a\" \"b\"\0", 11)},
        {"one byte short", std::string("C:\0a\0b\0\0", 9), 3, 10, 0, ""},
        {"no names", std::string("C:\0\0\0", 5), 3, 64, 0, ""},
        {"offset zero", std::string("C:\0a\0\0", 6), 0, 64, 0, ""},
        {"offset past the buffer", std::string("C:\0a\0\0", 6), 6, 64, 0, ""},
        {"last name without its zero", std::string("C:\0a\0bc", 7), 3, 64, 0, ""},
    };
    for (const Row& row : rows) {
        char destination[80];
        memset(destination, 'S', sizeof destination);
        int result = FormatMultipleSelection(row.buffer.data(), row.buffer.size(), row.offset, destination, row.capacity);
        EXPECT_EQ(result, row.result) << row.name;
        if (row.result) {
            EXPECT_EQ(std::string(destination, row.expected.size()), row.expected) << row.name;
        } else {
            EXPECT_EQ(destination[0], 'S') << row.name << ": destination untouched";
        }
        EXPECT_EQ(destination[row.capacity], 'S') << row.name << ": nothing past the capacity";
    }
}

// A plain top-level window for the controls under test.
HWND MakeWindow(const char* className, DWORD style, int x, int y, int width, int height, HWND parent = nullptr) {
    return CreateWindowExA(0, className, "", style, x, y, width, height, parent, nullptr, GetModuleHandleA(nullptr),
                           nullptr);
}

class TreeSelectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX init = {sizeof init, ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&init);
        // Hidden windows: under Wine without a window manager each shown one costs seconds.
        frame_ = MakeWindow("STATIC", WS_POPUP, 0, 0, 300, 300);
        tree_ = MakeWindow(WC_TREEVIEWA, WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, 0, 0, 300, 300, frame_);
        ASSERT_NE(tree_, nullptr);
        archive_ = Insert("data.lzh", TVI_ROOT);
        member_ = Insert("inside", archive_);
        top_ = Insert("----", TVI_ROOT);
        a_ = Insert("a", top_);
        b_ = Insert("b", a_);
        japanese_ = Insert("表ソ", b_);
    }
    void TearDown() override { DestroyWindow(frame_); }
    HTREEITEM Insert(const char* text, HTREEITEM parent) {
        TVINSERTSTRUCTA insert = {};
        insert.hParent = parent;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT;
        insert.item.pszText = const_cast<char*>(text);
        return (HTREEITEM)SendMessageA(tree_, TVM_INSERTITEMA, 0, (LPARAM)&insert);
    }
    HWND frame_ = nullptr;
    HWND tree_ = nullptr;
    HTREEITEM archive_, member_, top_, a_, b_, japanese_;
};

TEST_F(TreeSelectionTest, PathOfTheSelectedFolder) {
    struct Row {
        const char* name;
        HTREEITEM item;  // nullptr: no selection.
        size_t capacity;
        int result;
        const char* expected;
    } rows[] = {
        {"b below a", b_, 64, 1, "a/b"},
        {"a", a_, 64, 1, "a"},
        {"Shift-JIS folder", japanese_, 64, 1, "a/b/表ソ"},
        {"the folder root", top_, 64, 1, "----"},
        {"the archive item", archive_, 64, 1, ""},
        {"below the archive item", member_, 64, 1, ""},
        {"no selection", nullptr, 64, 1, ""},
        {"exact fit", b_, 4, 1, "a/b"},
        {"one byte short", b_, 3, 0, ""},
    };
    for (const Row& row : rows) {
        SendMessageA(tree_, TVM_SELECTITEM, TVGN_CARET, (LPARAM)row.item);
        char destination[65];
        memset(destination, 'S', sizeof destination);
        EXPECT_EQ(TreeSelectionPath(tree_, "data.lzh", destination, row.capacity), row.result) << row.name;
        EXPECT_STREQ(destination, row.expected) << row.name;
        EXPECT_EQ(destination[row.capacity], 'S') << row.name << ": nothing past the capacity";
    }
}

TEST_F(TreeSelectionTest, SetListItemInsertsRowsAndFillsCells) {
    HWND list = MakeWindow(WC_LISTVIEWA, WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 300, 300, frame_);
    ASSERT_NE(list, nullptr);
    for (int column = 0; column < 2; ++column) {
        LVCOLUMNA header = {};
        header.mask = LVCF_WIDTH;
        header.cx = 100;
        SendMessageA(list, LVM_INSERTCOLUMNA, column, (LPARAM)&header);
    }
    SetListItem(list, "first", 0, 0, -1);
    SetListItem(list, "second", 1, 0, 3);
    SetListItem(list, "表の値", 1, 1, -1);
    SetListItem(list, "cell", 0, 1, 5);
    ASSERT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 2);

    struct Row {
        int row, column;
        const char* text;
        int image;  // -1: not checked.
    } rows[] = {{0, 0, "first", -1}, {1, 0, "second", 3}, {1, 1, "表の値", -1}, {0, 1, "cell", -1}};
    for (const Row& row : rows) {
        char text[64] = "";
        LVITEMA item = {};
        item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
        item.iItem = row.row;
        item.iSubItem = row.column;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        ASSERT_TRUE(SendMessageA(list, LVM_GETITEMA, 0, (LPARAM)&item)) << row.row << "," << row.column;
        EXPECT_STREQ(text, row.text) << row.row << "," << row.column;
        if (row.column == 0) {
            EXPECT_EQ(item.lParam, row.row) << "row number as item data";
        }
        if (row.image != -1) {
            EXPECT_EQ(item.iImage, row.image) << row.row << "," << row.column;
        }
    }
}

TEST(WindowUtils, CenterWindowOverRoundsHalvesDown) {
    HWND reference = MakeWindow("STATIC", WS_POPUP, 100, 100, 201, 101);
    HWND window = MakeWindow("STATIC", WS_POPUP, 0, 0, 51, 31);
    CenterWindowOver(reference, window);
    RECT rect;
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.left, 100 + 100 - 25);
    EXPECT_EQ(rect.top, 100 + 50 - 15);
    EXPECT_EQ(rect.right - rect.left, 51) << "size unchanged";
    EXPECT_EQ(rect.bottom - rect.top, 31);

    // A child window lands on the same screen position.
    HWND parent = MakeWindow("STATIC", WS_POPUP, 300, 200, 400, 300);
    HWND child = MakeWindow("STATIC", WS_CHILD | WS_VISIBLE, 10, 10, 51, 31, parent);
    CenterWindowOver(reference, child);
    GetWindowRect(child, &rect);
    EXPECT_EQ(rect.left, 175);
    EXPECT_EQ(rect.top, 135);
    DestroyWindow(parent);
    DestroyWindow(window);
    DestroyWindow(reference);
}

TEST(WindowUtils, ForceForegroundRestoresTheLockTimeout) {
    HWND first = MakeWindow("STATIC", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND second = MakeWindow("STATIC", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
    DWORD original = 0;
    SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &original, 0);
    SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, (PVOID)(UINT_PTR)12345, 0);
    SetForegroundWindow(first);
    ForceForeground(second);
    EXPECT_EQ(GetForegroundWindow(), second);
    DWORD after = 0;
    SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &after, 0);
    EXPECT_EQ(after, 12345u);
    SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, (PVOID)(UINT_PTR)original, 0);
    DestroyWindow(second);
    DestroyWindow(first);
}

// Answers the next dialog of this thread: `prepare` runs when it is activated,
// then the button is pressed. The dialog's caption and the texts of its child
// windows are kept for the test to look at.
struct DialogAnswer {
    int button = IDCANCEL;
    void (*prepare)(HWND dialog) = nullptr;
    bool seen = false;
    std::string caption;
    std::vector<std::string> texts;
};
DialogAnswer* currentAnswer = nullptr;
HHOOK answerHook = nullptr;

BOOL CALLBACK CollectText(HWND child, LPARAM) {
    char text[256] = "";
    GetWindowTextA(child, text, sizeof text);
    currentAnswer->texts.push_back(text);
    return TRUE;
}

LRESULT CALLBACK AnswerDialog(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && currentAnswer && !currentAnswer->seen) {
        HWND dialog = (HWND)wParam;
        if (IsOwnDialog(dialog)) {
            currentAnswer->seen = true;
            char caption[256] = "";
            GetWindowTextA(dialog, caption, sizeof caption);
            currentAnswer->caption = caption;
            EnumChildWindows(dialog, CollectText, 0);
            if (currentAnswer->prepare) currentAnswer->prepare(dialog);
            if (currentAnswer->button != 0)
                PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(currentAnswer->button, BN_CLICKED), 0);
        }
    }
    return CallNextHookEx(answerHook, code, wParam, lParam);
}

class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        currentAnswer = &answer_;
        answerHook = SetWindowsHookExA(WH_CBT, AnswerDialog, nullptr, GetCurrentThreadId());
        GetCurrentDirectoryA(MAX_PATH, saved_);
        // The dialogs start in the current folder, not where an earlier run left them.
        ForgetFileDialogHistory();
    }
    void TearDown() override {
        UnhookWindowsHookEx(answerHook);
        currentAnswer = nullptr;
        SetCurrentDirectoryA(saved_);
    }
    bool SawText(const char* text) const {
        for (const std::string& t : answer_.texts)
            if (t == text) return true;
        return false;
    }
    DialogAnswer answer_;
    char saved_[MAX_PATH];
};

void CALLBACK PressOkLater(HWND dialog, UINT, UINT_PTR timer, DWORD) {
    KillTimer(dialog, timer);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}
// The folder browser fills and selects its tree after it has been activated.
void PressOkSoon(HWND dialog) { SetTimer(dialog, 1, 300, PressOkLater); }

TEST_F(DialogTest, BrowseForFolderStartsOnTheInitialFolder) {
    // Wine's folder browser cannot select a folder on the drive Z: (its Unix
    // root), where the scratch folders live; the Windows folder is on C:.
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    std::string scratch = std::string(windows) + "\\";
    std::string initial = scratch.substr(0, scratch.size() - 1);
    char destination[MAX_PATH];
    strcpy(destination, initial.c_str());
    answer_.button = 0;
    answer_.prepare = PressOkSoon;
    ASSERT_EQ(BrowseForFolder(nullptr, destination, sizeof destination, destination), 1);
    EXPECT_TRUE(answer_.seen);
    EXPECT_TRUE(SawText("フォルダを選択してください"));
    EXPECT_EQ(std::string(destination), scratch) << "the initial folder, with a trailing backslash";

    answer_ = DialogAnswer();
    strcpy(destination, "unchanged");
    EXPECT_EQ(BrowseForFolder(nullptr, destination, sizeof destination, scratch.c_str()), 0);
    EXPECT_STREQ(destination, "unchanged") << "cancel";

    answer_ = DialogAnswer();
    answer_.button = IDOK;
    char tiny[4] = "abc";
    EXPECT_EQ(BrowseForFolder(nullptr, tiny, sizeof tiny, scratch.c_str()), 0);
    EXPECT_STREQ(tiny, "abc") << "does not fit";
}

void TypeTwoNames(HWND dialog) {
    SetDlgItemTextA(dialog, cmb13, "\"a.txt\" \"b.txt\"");
    SetDlgItemTextA(dialog, edt1, "\"a.txt\" \"b.txt\"");
}
void TypeOneName(HWND dialog) {
    SetDlgItemTextA(dialog, cmb13, "a.txt");
    SetDlgItemTextA(dialog, edt1, "a.txt");
}

TEST_F(DialogTest, OpenFilesDialogGivesPathsInBothModes) {
    std::string scratch = MakeScratchFolder("open_files");
    ASSERT_TRUE(WriteWholeFile(scratch + "a.txt", "a"));
    ASSERT_TRUE(WriteWholeFile(scratch + "b.txt", "b"));
    SetCurrentDirectoryA(scratch.c_str());
    std::string folder = scratch.substr(0, scratch.size() - 1);
    char destination[512];

    answer_.button = IDOK;
    answer_.prepare = TypeTwoNames;
    ASSERT_EQ(OpenFilesDialog(nullptr, "書庫を開く", destination, sizeof destination, 1, 1, 1, 0), 1);
    EXPECT_EQ(answer_.caption, "書庫を開く");
    std::string expected = folder + std::string("\0\"a.txt\" \"b.txt\"\0", 17);
    EXPECT_EQ(std::string(destination, expected.size()), expected);

    answer_ = DialogAnswer();
    answer_.button = IDOK;
    answer_.prepare = TypeOneName;
    ASSERT_EQ(OpenFilesDialog(nullptr, "one", destination, sizeof destination, 1, 0, 1, 0), 1);
    expected = folder + std::string("\0\"a.txt\"\0", 9);
    EXPECT_EQ(std::string(destination, expected.size()), expected) << "one file in multiple mode";

    answer_ = DialogAnswer();
    answer_.button = IDOK;
    answer_.prepare = TypeOneName;
    ASSERT_EQ(OpenFilesDialog(nullptr, "single", destination, sizeof destination, 1, 0, 0, 0), 1);
    EXPECT_EQ(std::string(destination), scratch + "a.txt");

    answer_ = DialogAnswer();
    strcpy(destination, "unchanged");
    EXPECT_EQ(OpenFilesDialog(nullptr, "cancel", destination, sizeof destination, 1, 1, 0, 1), 0);
    EXPECT_STREQ(destination, "unchanged");
}

TEST_F(DialogTest, PickColourStartsOnBlack) {
    COLORREF colour = 0x123456;
    answer_.button = IDOK;
    EXPECT_EQ(PickColour(nullptr, &colour), 1);
    EXPECT_EQ(colour, RGB(0, 0, 0));

    answer_ = DialogAnswer();
    colour = 0x123456;
    EXPECT_EQ(PickColour(nullptr, &colour), 0);
    EXPECT_EQ(colour, 0x123456u) << "cancel";
}

}  // namespace

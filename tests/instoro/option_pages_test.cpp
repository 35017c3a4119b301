// The Properties page of the shell extension's options: which page a
// selection gets, what it shows and what its Apply stores.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "common/text.h"
#include "resources/instoro/resource_ids.h"
#include "setup/associations.h"
#include "setup/library_state.h"
#include "setup/shellty_options.h"
#include "shellext/shellty_handler.h"
#include "tests/instoro/instoro_test_support.h"
#include "tests/instoro/shell_request_support.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/test_paths.h"

static const char SheetCaption[] = "プロパティ";
static const char* const OptionKeys[] = {SendToExtractOptionsKey, MenuExtractOptionsKey, SendToCompressOptionsKey,
                                         MenuCompressOptionsKey};

static std::vector<std::string> DumpOptionKeys() {
    std::vector<std::string> lines;
    for (const char* key : OptionKeys) {
        std::vector<std::string> tree = DumpClassesTree(key);
        lines.insert(lines.end(), tree.begin(), tree.end());
    }
    return lines;
}

// The dump lines of one key holding the values ("name=type:data"), sorted.
static std::vector<std::string> KeyLines(const std::string& key, std::vector<std::string> values) {
    std::vector<std::string> lines = {key};
    for (const std::string& value : values) lines.push_back(key + "|" + value);
    std::sort(lines.begin(), lines.end());
    return lines;
}

static std::vector<HPROPSHEETPAGE> CollectedPages;
static BOOL CALLBACK CollectPage(HPROPSHEETPAGE page, LPARAM) {
    CollectedPages.push_back(page);
    return TRUE;
}

// The pages a handler adds for the selection (files, or no file list at all).
// `classAfter`, when given, receives the handler's class once the pages are added.
static std::vector<HPROPSHEETPAGE> AddPagesFor(const std::vector<std::string>& files, SelectionForm form = WideNames,
                                               uint8_t classBefore = 2, uint8_t* classAfter = nullptr) {
    CollectedPages.clear();
    IShellPropSheetExt* sheet =
        (IShellPropSheetExt*)MakeInitialisedHandler(classBefore, IID_IShellPropSheetExt, files, "", form);
    if (!sheet) return {};
    EXPECT_EQ(sheet->AddPages(CollectPage, 0), S_OK);
    if (classAfter) {
        const ShelltyHandler* handler =
            (const ShelltyHandler*)((const char*)sheet - offsetof(ShelltyHandler, propSheetExtTable));
        *classAfter = handler->activeClass;
    }
    sheet->Release();
    return CollectedPages;
}

// Shows the pages in a modal property sheet. The sheet is activated before its
// page exists, so `work` runs from a timer once the page shows; it gets the
// sheet and its page and gives the button to press (0: it arranged the closing
// itself, as with a nested dialog).
static HWND ShownSheet;
static std::function<int(HWND sheet, HWND page)> SheetWork;
static void CALLBACK WorkOnSheet(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND page = ShownSheet ? PropSheet_GetCurrentPageHwnd(ShownSheet) : nullptr;
    if (!page || !IsWindowVisible(page)) return;
    KillTimer(nullptr, timer);
    int button = SheetWork(ShownSheet, page);
    if (button) PostDialogButton(ShownSheet, button);
}

static void RunSheet(const std::vector<HPROPSHEETPAGE>& pages, std::function<int(HWND sheet, HWND page)> work,
                     DialogRobot* robot) {
    ShownSheet = nullptr;
    SheetWork = work;
    robot->Handle([](HWND sheet) {
        ShownSheet = sheet;
        SetTimer(nullptr, 0, 50, WorkOnSheet);
        return 0;
    });
    PROPSHEETHEADERA header = {};
    header.dwSize = sizeof header;
    header.pszCaption = SheetCaption;
    header.nPages = (UINT)pages.size();
    header.phpage = (HPROPSHEETPAGE*)pages.data();
    PropertySheetA(&header);
    ShownSheet = nullptr;
}

static void RunSheet(const std::vector<HPROPSHEETPAGE>& pages, std::function<int(HWND sheet, HWND page)> work) {
    DialogRobot robot;
    RunSheet(pages, work, &robot);
}

static std::string TabTitle(HWND sheet) {
    char text[128] = "";
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(PropSheet_GetTabControl(sheet), TCM_GETITEMA, 0, (LPARAM)&item);
    return text;
}

static bool Ticked(HWND page, int control) { return IsDlgButtonChecked(page, control) == BST_CHECKED; }
static void Click(HWND page, int control) { SendMessageA(GetDlgItem(page, control), BM_CLICK, 0, 0); }
static std::string FieldText(HWND page, int control) {
    char text[MAX_PATH] = "";
    GetDlgItemTextA(page, control, text, sizeof text);
    return text;
}
// The position of the ticked button among `count` from `first`, "-" for none.
static std::string Selected(HWND page, int first, int count) {
    std::string ticked;
    for (int i = 0; i < count; i++)
        if (Ticked(page, first + i)) ticked += std::to_string(i);
    return ticked.empty() ? "-" : ticked;
}

// What an extract group shows: folder mode, the two boxes, the place, the folder.
static std::string ExtractGroupState(HWND page, int first) {
    return Selected(page, first + IDO_FOLDER_MODE, 3) + (Ticked(page, first + IDO_OPEN_AFTERWARDS) ? "1" : "0") +
           (Ticked(page, first + IDO_IGNORE_FOLDERS) ? "1" : "0") + Selected(page, first + IDO_EXTRACT_PLACE, 4) +
           " " + FieldText(page, first + IDO_EXTRACT_DEFAULT);
}
static std::string CompressGroupState(HWND page, int first) {
    HWND list = GetDlgItem(page, first + IDO_COMPRESS_TYPE);
    int selected = (int)SendMessageA(list, CB_GETCURSEL, 0, 0);
    char name[16] = "";
    if (selected >= 0) SendMessageA(list, CB_GETLBTEXT, selected, (LPARAM)name);
    return std::string(name) + (Ticked(page, first + IDO_MAKE_SFX) ? "1" : "0") +
           Selected(page, first + IDO_COMPRESS_PLACE, 4) + " " + FieldText(page, first + IDO_COMPRESS_DEFAULT);
}

class ShelltyOptionPages : public testing::Test {
protected:
    void SetUp() override {
        RemoveEverythingInstalled();
        ASSERT_TRUE(AssociateExtension(".lzh", 0));
        ResetShelltyState();
    }
    void TearDown() override {
        ResetShelltyState();
        RemoveEverythingInstalled();
    }
};

TEST_F(ShelltyOptionPages, SelectionChoosesTheExtractOrTheCompressPage) {
    const char extractTitle[] = "Pakelo(外部:解凍)の設定";
    const char compressTitle[] = "Pakelo(外部:圧縮)の設定";
    struct Case {
        const char* name;
        std::vector<std::string> files;
        SelectionForm form;
        uint8_t classBefore;
        uint8_t classAfter;
        const char* title;
    };
    const Case cases[] = {
        {"extract drop entry", {"C:\\SendTo\\Pakeloで解凍.PakeloExtract"}, WideNames, 2, 1, extractTitle},
        {"compress drop entry", {"C:\\SendTo\\Pakeloで圧縮.PakeloCompress"}, WideNames, 1, 2, compressTitle},
        {"associated archive", {"C:\\a.lzh", "C:\\b.txt"}, WideNames, 2, 1, extractTitle},
        {"text file", {"C:\\a.txt"}, WideNames, 1, 2, compressTitle},
        {"folder", {"C:\\Windows"}, WideNames, 1, 2, compressTitle},
        {"drop entry's extension in other capitals", {"C:\\x.PAKELOEXTRACT"}, WideNames, 1, 2, compressTitle},
        {"no file list keeps the class", {"C:\\a.lzh"}, NoFileList, 2, 2, compressTitle},
    };
    for (const Case& c : cases) {
        uint8_t classAfter = 0;
        std::vector<HPROPSHEETPAGE> pages = AddPagesFor(c.files, c.form, c.classBefore, &classAfter);
        EXPECT_EQ(classAfter, c.classAfter) << c.name;
        ASSERT_EQ(pages.size(), 1u) << c.name;
        std::string title;
        bool extractControls = false;
        RunSheet(pages, [&](HWND sheet, HWND page) {
            title = TabTitle(sheet);
            extractControls = GetDlgItem(page, IDC_MENU_EXTRACT_GROUP + IDO_EXTRACT_BROWSE) != nullptr;
            return IDCANCEL;
        });
        EXPECT_EQ(title, c.title) << c.name;
        EXPECT_EQ(extractControls, c.classAfter == 1) << c.name;
    }
    EXPECT_TRUE(DumpOptionKeys().empty()) << "cancelled pages store nothing";
}

TEST_F(ShelltyOptionPages, WithoutKeysThePageShowsZeroAndApplyCreatesAllFourKeys) {
    std::vector<HPROPSHEETPAGE> pages = AddPagesFor({"C:\\a.lzh"});
    ASSERT_EQ(pages.size(), 1u);
    std::string sendTo, menu, note;
    RunSheet(pages, [&](HWND, HWND page) {
        sendTo = ExtractGroupState(page, IDC_SENDTO_EXTRACT_GROUP);
        menu = ExtractGroupState(page, IDC_MENU_EXTRACT_GROUP);
        note = FieldText(page, IDC_OPTIONS_NOTE);
        return IDOK;
    });
    EXPECT_EQ(sendTo, "0000 ");
    EXPECT_EQ(menu, "0000 ");
    EXPECT_EQ(note, "ここではPakelo本体とは別にオプションを設定しますなのでこの設定はPakeloでは有効ではありません");
    std::vector<std::string> expected;
    for (const char* key : {SendToExtractOptionsKey, MenuExtractOptionsKey}) {
        std::vector<std::string> lines = KeyLines(key, {"DirectoryMakeMode=bin:00", "ExtraOpenMode=bin:00",
                                                        "NoDirectoryMode=bin:00", "ExtraPlace=bin:00", "Default=sz:"});
        expected.insert(expected.end(), lines.begin(), lines.end());
    }
    for (const char* key : {SendToCompressOptionsKey, MenuCompressOptionsKey}) {
        std::vector<std::string> lines =
            KeyLines(key, {"CompressType=bin:00", "MakeSfxMode=bin:00", "CompressPlace=bin:00", "Default=sz:"});
        expected.insert(expected.end(), lines.begin(), lines.end());
    }
    EXPECT_EQ(DumpOptionKeys(), expected);
}

TEST_F(ShelltyOptionPages, ApplyStoresThePageAndRewritesTheOtherPageAsLoaded) {
    SendToExtractOptions = {2, 1, 0, 3, "D:\\解凍\\"};
    MenuExtractOptions = {1, 0, 1, 2, ""};
    SendToCompressOptions = {1, 0, 2, "E:\\in\\"};
    MenuCompressOptions = {11, 1, 9, "F:\\圧縮"};  // A place mode no button shows.
    SaveShelltyOptions();
    SendToExtractOptions = {};
    SendToCompressOptions = {};
    MenuExtractOptions = {};
    MenuCompressOptions = {};

    std::vector<HPROPSHEETPAGE> pages = AddPagesFor({"C:\\dir\\x.txt"});
    ASSERT_EQ(pages.size(), 1u);
    // Stored behind the page's back: Apply writes back what the page loaded.
    ExtractOptions changed = {0, 0, 0, 0, "Z:\\"};
    SaveExtractOptions(MenuExtractOptionsKey, changed);

    std::string sendTo, menu;
    RunSheet(pages, [&](HWND, HWND page) {
        sendTo = CompressGroupState(page, IDC_SENDTO_COMPRESS_GROUP);
        menu = CompressGroupState(page, IDC_MENU_COMPRESS_GROUP);
        SendDlgItemMessageA(page, IDC_SENDTO_COMPRESS_GROUP + IDO_COMPRESS_TYPE, CB_SETCURSEL, 10, 0);
        Click(page, IDC_SENDTO_COMPRESS_GROUP + IDO_MAKE_SFX);
        Click(page, IDC_SENDTO_COMPRESS_GROUP + IDO_COMPRESS_PLACE + 3);
        SetDlgItemTextA(page, IDC_SENDTO_COMPRESS_GROUP + IDO_COMPRESS_DEFAULT, "G:\\typed");
        Click(page, IDC_MENU_COMPRESS_GROUP + IDO_MAKE_SFX);
        return IDOK;
    });
    EXPECT_EQ(sendTo, "zip02 E:\\in\\");
    EXPECT_EQ(menu, "7771- F:\\圧縮");

    LoadShelltyOptions();
    EXPECT_EQ(SendToCompressOptions.CompressType, 10);
    EXPECT_EQ(SendToCompressOptions.MakeSfxMode, 1);
    EXPECT_EQ(SendToCompressOptions.CompressPlace, 3);
    EXPECT_STREQ(SendToCompressOptions.Default, "G:\\typed") << "a typed folder is stored as typed";
    EXPECT_EQ(MenuCompressOptions.CompressType, 11);
    EXPECT_EQ(MenuCompressOptions.MakeSfxMode, 0);
    EXPECT_EQ(MenuCompressOptions.CompressPlace, 9) << "no button ticked keeps the value";
    EXPECT_STREQ(MenuCompressOptions.Default, "F:\\圧縮");
    EXPECT_EQ(MenuExtractOptions.DirectoryMakeMode, 1);
    EXPECT_EQ(MenuExtractOptions.NoDirectoryMode, 1);
    EXPECT_EQ(MenuExtractOptions.ExtraPlace, 2);
    EXPECT_STREQ(MenuExtractOptions.Default, "");
    EXPECT_EQ(SendToExtractOptions.DirectoryMakeMode, 2);
    EXPECT_STREQ(SendToExtractOptions.Default, "D:\\解凍\\");
}

TEST_F(ShelltyOptionPages, ExtractPageStoresItsChoices) {
    std::vector<HPROPSHEETPAGE> pages = AddPagesFor({"C:\\a.lzh"});
    ASSERT_EQ(pages.size(), 1u);
    RunSheet(pages, [&](HWND, HWND page) {
        Click(page, IDC_SENDTO_EXTRACT_GROUP + IDO_FOLDER_MODE + 2);
        Click(page, IDC_SENDTO_EXTRACT_GROUP + IDO_IGNORE_FOLDERS);
        Click(page, IDC_SENDTO_EXTRACT_GROUP + IDO_EXTRACT_PLACE + 1);
        Click(page, IDC_MENU_EXTRACT_GROUP + IDO_FOLDER_MODE + 1);
        Click(page, IDC_MENU_EXTRACT_GROUP + IDO_OPEN_AFTERWARDS);
        Click(page, IDC_MENU_EXTRACT_GROUP + IDO_EXTRACT_PLACE + 3);
        SetDlgItemTextA(page, IDC_MENU_EXTRACT_GROUP + IDO_EXTRACT_DEFAULT, "H:\\出力\\");
        return IDOK;
    });
    std::vector<std::string> expected =
        KeyLines(SendToExtractOptionsKey, {"DirectoryMakeMode=bin:02", "ExtraOpenMode=bin:00",
                                           "NoDirectoryMode=bin:01", "ExtraPlace=bin:01", "Default=sz:"});
    std::vector<std::string> menu =
        KeyLines(MenuExtractOptionsKey, {"DirectoryMakeMode=bin:01", "ExtraOpenMode=bin:01", "NoDirectoryMode=bin:00",
                                         "ExtraPlace=bin:03", "Default=sz:H:\\出力\\"});
    expected.insert(expected.end(), menu.begin(), menu.end());
    std::vector<std::string> stored = DumpOptionKeys();
    stored.resize(std::min(stored.size(), expected.size()));
    EXPECT_EQ(stored, expected);
}

// The state of the browse test's timers: window timers call plain functions
// with the system's calling convention.
static std::string FolderName;
static std::string ChosenText;
static int Ticks;
static int BrowserTicks;
static HWND Browser;

// Answers the folder browser once its tree has selected the start folder.
static void CALLBACK AnswerBrowserWhenReady(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND tree = FindWindowExA(Browser, nullptr, "SysTreeView32", nullptr);
    HTREEITEM selected = tree ? TreeView_GetSelection(tree) : nullptr;
    char text[MAX_PATH] = "";
    TVITEMA item = {};
    item.mask = TVIF_TEXT;
    item.hItem = selected;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    if (selected) SendMessageA(tree, TVM_GETITEMA, 0, (LPARAM)&item);
    if (lstrcmpiA(text, FolderName.c_str()) != 0 && ++BrowserTicks < 600) return;
    KillTimer(nullptr, timer);
    PostDialogButton(Browser, IDOK);
}

// Closes the sheet once the field shows the folder chosen in the browser.
static void CALLBACK CloseSheetWhenChosen(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND page = PropSheet_GetCurrentPageHwnd(ShownSheet);
    char text[MAX_PATH] = "";
    GetDlgItemTextA(page, IDC_MENU_EXTRACT_GROUP + IDO_EXTRACT_DEFAULT, text, sizeof text);
    bool chosen = IsWindowEnabled(ShownSheet) && text[0] && text[strlen(text) - 1] == '\\';
    // Forty seconds at most, so that a browser that never ends its
    // choice cannot hang the test.
    if (!chosen && ++Ticks < 400) return;
    KillTimer(nullptr, timer);
    ChosenText = text;
    PostDialogButton(ShownSheet, chosen ? IDOK : IDCANCEL);
}

// "参照" opens the folder browser at the folder in the field; the folder
// chosen there comes back with a backslash.
TEST_F(ShelltyOptionPages, BrowseStartsAtTheFieldAndAddsTheBackslash) {
    // Wine's browser cannot reach into the Unix root (drive Z:), and a folder
    // made just before is not always in its tree yet: the system's own
    // folder is always there.
    char windows[MAX_PATH] = "";
    GetWindowsDirectoryA(windows, sizeof windows);
    std::string folder = windows;
    // The name the browser's tree shows for it.
    FolderName = folder.substr(folder.rfind('\\') + 1);
    std::vector<HPROPSHEETPAGE> pages = AddPagesFor({"C:\\a.lzh"});
    ASSERT_EQ(pages.size(), 1u);
    const int field = IDC_MENU_EXTRACT_GROUP + IDO_EXTRACT_DEFAULT;
    BrowserTicks = 0;
    ChosenText.clear();
    Ticks = 0;
    DialogRobot robot;
    RunSheet(
        pages,
        [&](HWND, HWND page) {
            SetDlgItemTextA(page, field, folder.c_str());
            // The browser is answered once its tree has selected the start
            // folder: Wine fills the tree after the dialog is activated, and
            // its desktop (the Unix home folder) can take seconds to list.
            robot.Handle([](HWND browser) {
                Browser = browser;
                SetTimer(nullptr, 0, 50, AnswerBrowserWhenReady);
                return 0;
            });
            // Posted: the browser runs its own loop, and the sheet is closed
            // once the field shows the folder chosen there.
            PostMessageA(GetDlgItem(page, IDC_MENU_EXTRACT_GROUP + IDO_EXTRACT_BROWSE), BM_CLICK, 0, 0);
            SetTimer(nullptr, 0, 100, CloseSheetWhenChosen);
            return 0;
        },
        &robot);
    EXPECT_EQ(ChosenText, folder + "\\");
    LoadShelltyOptions();
    EXPECT_EQ(std::string(MenuExtractOptions.Default), folder + "\\");
}

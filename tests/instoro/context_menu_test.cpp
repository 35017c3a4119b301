// The items the shell extension adds to the context and right-drag menus,
// their help texts, and which commands they invoke.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include "setup/associations.h"
#include "setup/library_state.h"
#include "shellext/context_menu.h"
#include "tests/instoro/instoro_test_support.h"
#include "tests/instoro/shell_request_support.h"
#include "tests/support/menu_dump.h"

static const UINT FirstId = 100;

class ShelltyMenus : public testing::Test {
protected:
    void SetUp() override {
        RemoveEverythingInstalled();
        ASSERT_TRUE(AssociateExtension(".lzh", 0));
        ASSERT_TRUE(AssociateExtension(".zip", 1));
        SetPakeloPath("C:\\Pakelo\\Pakelo.exe");
        RecordStarts();
    }
    void TearDown() override {
        ResetShelltyState();
        RemoveEverythingInstalled();
    }
};

// The menu as text, and the help text of each item ("-" where nothing is
// written, as for separators), one per line.
struct BuiltMenu {
    UINT used;
    std::string items;
    std::string help;
};

static BuiltMenu BuildMenu(uint8_t activeClass, const std::vector<std::string>& files, UINT flags,
                           UINT lastId = FirstId + 50, SelectionForm form = WideNames) {
    BuiltMenu built = {};
    IContextMenu* menu = (IContextMenu*)MakeInitialisedHandler(activeClass, IID_IContextMenu, files, "", form);
    if (!menu) return built;
    HMENU popup = CreatePopupMenu();
    AppendMenuA(popup, MF_STRING, 1, "開く");
    HRESULT result = menu->QueryContextMenu(popup, 0, FirstId, lastId, flags);
    built.used = HRESULT_CODE(result);
    EXPECT_TRUE(SUCCEEDED(result));
    built.items = DescribeMenu(popup);
    for (UINT id = 0; id < built.used; id++) {
        char text[128] = "-";
        EXPECT_EQ(menu->GetCommandString(id, GCS_HELPTEXTA, nullptr, text, sizeof text), S_OK);
        built.help += std::string(text) + "\n";
    }
    DestroyMenu(popup);
    menu->Release();
    return built;
}

TEST_F(ShelltyMenus, ItemsFollowTheClassTheSelectionAndTheFlagWord) {
    const uint32_t all = 0x3000F;
    struct Case {
        const char* name;
        uint8_t activeClass;
        std::vector<std::string> files;
        uint32_t mode;
        UINT flags;
        const char* items;  // Before the item "開く" that was there already.
        const char* help;
    };
    const Case cases[] = {
        {"archive, extract, test and re-compress", 1, {"C:\\a.lzh"}, 0xD, CMF_NORMAL,
         "separator\n101 \"Pakeloで解凍\"\n102 \"Pakeloで検査\"\n103 \"Pakeloで再圧縮\"\nseparator\n",
         "-\nPakeloでファイルを解凍します\nPakeloでファイルを検査します\nPakeloでファイルを再圧縮します\n-\n"},
        {"archive, extract only", 1, {"C:\\a.lzh"}, 0x1, CMF_NORMAL,
         "separator\n101 \"Pakeloで解凍\"\nseparator\n", "-\nPakeloでファイルを解凍します\n-\n"},
        {"archive, test and re-compress without extract", 1, {"C:\\a.lzh"}, 0xC, CMF_NORMAL, "", ""},
        {"archive, right-drag", 2, {"C:\\a.lzh"}, all, CMF_NORMAL, "100 \"ここにPakeloで解凍\"\nseparator\n",
         "ここにPakeloでファイルを解凍します\n-\n"},
        {"archive, right-drag not enabled", 2, {"C:\\a.lzh"}, all & ~0x2u, CMF_NORMAL, "", ""},
        {"folder whose dot text is no archive", 1, {"C:\\dir.old"}, all, CMF_NORMAL,
         "separator\n101 \"Pakeloで圧縮\"\nseparator\n", "-\nPakeloでファイルを圧縮します\n-\n"},
        {"folder named like an archive", 1, {"C:\\my.zip"}, 0x10001, CMF_NORMAL,
         "separator\n101 \"Pakeloで解凍\"\nseparator\n", "-\nPakeloでファイルを解凍します\n-\n"},
        {"name without a dot", 1, {"C:\\work\\README"}, all, CMF_NORMAL,
         "separator\n101 \"Pakeloで圧縮\"\nseparator\n", "-\nPakeloでファイルを圧縮します\n-\n"},
        {"dot in a folder above the file", 1, {"C:\\x.lzh\\notes"}, all, CMF_NORMAL,
         "separator\n101 \"Pakeloで圧縮\"\nseparator\n", "-\nPakeloでファイルを圧縮します\n-\n"},
        {"plain file, compress not enabled", 1, {"C:\\a.txt"}, 0xF, CMF_NORMAL, "", ""},
        {"plain file, right-drag", 2, {"C:\\a.txt"}, all, CMF_NORMAL, "100 \"ここにPakeloで圧縮\"\nseparator\n",
         "ここにPakeloでファイルを圧縮します\n-\n"},
        {"class 0 counts as the right-drag menu", 0, {"C:\\a.txt"}, all, CMF_NORMAL,
         "100 \"ここにPakeloで圧縮\"\nseparator\n", "ここにPakeloでファイルを圧縮します\n-\n"},
        {"first file decides", 1, {"C:\\a.lzh", "C:\\b.txt"}, 0x1, CMF_NORMAL,
         "separator\n101 \"Pakeloで解凍\"\nseparator\n", "-\nPakeloでファイルを解凍します\n-\n"},
        {"default item only", 1, {"C:\\a.lzh"}, all, CMF_DEFAULTONLY, "", ""},
        {"no verbs", 1, {"C:\\a.lzh"}, all, CMF_NOVERBS, "", ""},
        {"explorer tree", 1, {"C:\\a.lzh"}, 0x1, CMF_EXPLORE | CMF_DEFAULTONLY,
         "separator\n101 \"Pakeloで解凍\"\nseparator\n", "-\nPakeloでファイルを解凍します\n-\n"},
        {"verbs only", 1, {"C:\\a.lzh"}, 0x1, CMF_VERBSONLY, "separator\n101 \"Pakeloで解凍\"\nseparator\n",
         "-\nPakeloでファイルを解凍します\n-\n"},
        {"no flag word", 1, {"C:\\a.lzh"}, 0, CMF_NORMAL, "", ""},
    };
    for (const Case& c : cases) {
        SetShelltyMode(c.mode);
        BuiltMenu built = BuildMenu(c.activeClass, c.files, c.flags);
        size_t expectedCount = 0;
        for (const char* p = c.items; *p; p++) expectedCount += *p == '\n';
        EXPECT_EQ(built.used, expectedCount) << c.name;
        EXPECT_EQ(built.items, std::string(c.items) + "1 \"開く\"\n") << c.name;
        EXPECT_EQ(built.help, c.help) << c.name;
    }
}

TEST_F(ShelltyMenus, NothingIsAddedWithoutFilesOrRoomForTheIdentifiers) {
    SetShelltyMode(0x3000F);
    struct Case {
        const char* name;
        std::vector<std::string> files;
        SelectionForm form;
        UINT lastId;
    };
    const Case cases[] = {
        {"no file list", {"C:\\a.lzh"}, NoFileList, FirstId + 50},
        {"empty file list", {}, WideNames, FirstId + 50},
        {"one identifier short", {"C:\\a.lzh"}, WideNames, FirstId + 3},
        {"last below first", {"C:\\a.lzh"}, WideNames, FirstId - 1},
    };
    for (const Case& c : cases) {
        BuiltMenu built = BuildMenu(1, c.files, CMF_NORMAL, c.lastId, c.form);
        EXPECT_EQ(built.used, 0u) << c.name;
        EXPECT_EQ(built.items, "1 \"開く\"\n") << c.name;
    }
    EXPECT_EQ(BuildMenu(1, {"C:\\a.lzh"}, CMF_NORMAL, FirstId + 4).used, 5u) << "exactly enough identifiers";
}

TEST_F(ShelltyMenus, CommandStringsAnswerOnlyAnsiHelpWithinTheBuffer) {
    SetShelltyMode(0xD);
    IContextMenu* menu = (IContextMenu*)MakeInitialisedHandler(1, IID_IContextMenu, {"C:\\a.lzh"}, "");
    ASSERT_NE(menu, nullptr);
    HMENU popup = CreatePopupMenu();
    ASSERT_EQ(HRESULT_CODE(menu->QueryContextMenu(popup, 0, FirstId, FirstId + 50, CMF_NORMAL)), 5);
    struct Case {
        const char* name;
        UINT_PTR command;
        UINT type;
        UINT capacity;
        const char* expected;
    };
    const Case cases[] = {
        {"verb", 1, GCS_VERBA, 64, "sentinel"},
        {"unicode help", 1, GCS_HELPTEXTW, 64, "sentinel"},
        {"validation", 1, GCS_VALIDATEA, 64, "sentinel"},
        {"separator", 0, GCS_HELPTEXTA, 64, "sentinel"},
        {"beyond the items", 5, GCS_HELPTEXTA, 64, "sentinel"},
        {"far beyond", 70000, GCS_HELPTEXTA, 64, "sentinel"},
        {"short buffer", 2, GCS_HELPTEXTA, 9, "Pakeloで"},
        {"no room at all", 2, GCS_HELPTEXTA, 0, "sentinel"},
    };
    for (const Case& c : cases) {
        char text[64] = "sentinel";
        EXPECT_EQ(menu->GetCommandString(c.command, c.type, nullptr, text, c.capacity), S_OK) << c.name;
        EXPECT_STREQ(text, c.expected) << c.name;
    }
    DestroyMenu(popup);
    menu->Release();
}

TEST_F(ShelltyMenus, OnlyAddedCommandItemsCanBeInvoked) {
    SetShelltyMode(0xD);
    IContextMenu* menu = (IContextMenu*)MakeInitialisedHandler(1, IID_IContextMenu, {"C:\\a.lzh"}, "");
    ASSERT_NE(menu, nullptr);
    HMENU popup = CreatePopupMenu();
    ASSERT_EQ(HRESULT_CODE(menu->QueryContextMenu(popup, 0, FirstId, FirstId + 50, CMF_NORMAL)), 5);
    struct Case {
        const char* name;
        const char* verb;
        HRESULT result;
        size_t starts;
    };
    const Case cases[] = {
        {"string verb", "open", E_INVALIDARG, 0},
        {"separator", MAKEINTRESOURCEA(0), E_INVALIDARG, 0},
        {"closing separator", MAKEINTRESOURCEA(4), E_INVALIDARG, 0},
        {"beyond the items", MAKEINTRESOURCEA(5), E_INVALIDARG, 0},
        {"test", MAKEINTRESOURCEA(2), S_OK, 1},
    };
    for (const Case& c : cases) {
        RecordStarts();
        CMINVOKECOMMANDINFO info = {};
        info.cbSize = sizeof info;
        info.lpVerb = c.verb;
        info.nShow = SW_SHOWNORMAL;
        EXPECT_EQ(menu->InvokeCommand(&info), c.result) << c.name;
        EXPECT_EQ(RecordedStarts.size(), c.starts) << c.name;
    }
    EXPECT_EQ(menu->InvokeCommand(nullptr), E_INVALIDARG);
    DestroyMenu(popup);
    menu->Release();
}

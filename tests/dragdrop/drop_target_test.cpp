// The main window as a drop target: its drop-target object driven the way
// OLE drives it, with data objects as another program offers them, and the
// effects on the window, the folder tree, the settings and the files.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "app/main_window.h"
#include "archive/current_archive.h"
#include "common/file_utils.h"
#include "dragdrop/drop_handling.h"
#include "dragdrop/drop_target.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/message_pump.h"
#include "tests/support/pakelo/pakelo_session.h"
#include "tests/support/program_runner.h"
#include "tests/support/test_data_object.h"
#include "tests/support/test_paths.h"

namespace {

const DWORD AllEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;

DWORD fakeNow = 0;
DWORD FakeTickCount() { return fakeNow; }

// What the drop menu was asked, and the command it answers.
std::vector<std::string> menusShown;  // The first item of each menu shown.
UINT menuAnswer = 0;
UINT AnswerDropMenu(HWND, HMENU menu, POINT) {
    char text[64] = "";
    GetMenuStringA(menu, 0, text, sizeof text, MF_BYPOSITION);
    menusShown.push_back(text);
    return menuAnswer;
}

// Pakelo's main window in this test program with the LZH library beside it,
// an LZH archive made by jlha, and a drop target object for the window.
class DropTarget : public ::testing::Test {
protected:
    void SetUp() override {
        GetCurrentDirectoryA(MAX_PATH, savedFolder);
        folder = MakeProgramFolder(::testing::UnitTest::GetInstance()->current_test_info()->name(), {"unlha32.dll"});
        std::string source = UnixPath(folder) + "src";
        ASSERT_EQ(RunUnixCommand("set -e; mkdir -p '" + source + "/docs/img'; cd '" + source +
                                 "'; printf a > docs/img/a.txt; printf b > docs/b.txt; printf c > c.txt;"
                                 " printf new > new.txt; jlha a ../data.lzh docs/img/a.txt docs/b.txt c.txt"
                                 " >/dev/null 2>&1"),
                  0);
        archive = folder + "data.lzh";
        ASSERT_EQ(pakelo.Start(folder), StartupContinues);
        window = pakelo.window();
        BehaviourSettingsBlock& behaviour = Settings.BehaviourSettings;
        behaviour.ShowOpenProgress = 0;
        behaviour.ShowResult = 0;
        behaviour.OpenAfterExtract = 0;
        behaviour.AfterExtractFlags = 0;
        behaviour.AutoFolderMode = 0;
        behaviour.DropAction = 0;
        behaviour.SoundEnabled = 0;
        target = CreateWindowDropTarget(window, WM_PAKELO_DROP_TARGET);
        ASSERT_NE(target, nullptr);
        target->AddRef();
        DropTickCount = FakeTickCount;
        SavedTrackDropMenu = TrackDropMenu;
        TrackDropMenu = AnswerDropMenu;
        menusShown.clear();
        menuAnswer = 0;
        fakeNow = 5000;
    }
    void TearDown() override {
        TrackDropMenu = SavedTrackDropMenu;
        if (target) target->Release();
        pakelo.Close();
        SetCurrentDirectoryA(savedFolder);
    }

    void OpenTheArchive() {
        ASSERT_EQ(OpenArchive(window, archive.c_str()), 1);
        PumpMessages(50);
    }
    IDataObject* FileList(const std::vector<std::string>& paths) {
        return CreateTestDataObject({{CF_HDROP, DropFilesBytes(paths)}});
    }
    POINTL ListPoint() const { return CenterOf(GetDlgItem(window, IDC_LIST_VIEW)); }
    static POINTL CenterOf(HWND child) {
        RECT rect;
        GetWindowRect(child, &rect);
        return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }
    HWND Tree() const { return GetDlgItem(window, IDC_TREE_VIEW); }
    // The tree node found by its texts from the top ({"----", "docs"}).
    HTREEITEM Node(const std::vector<std::string>& path) const {
        HTREEITEM item = TreeView_GetRoot(Tree());
        HTREEITEM found = nullptr;
        for (const std::string& text : path) {
            for (found = nullptr; item; item = TreeView_GetNextSibling(Tree(), item)) {
                char buffer[MAX_PATH] = "";
                TVITEMA query = {};
                query.mask = TVIF_TEXT;
                query.hItem = item;
                query.pszText = buffer;
                query.cchTextMax = sizeof buffer;
                TreeView_GetItem(Tree(), &query);
                if (text == buffer) {
                    found = item;
                    break;
                }
            }
            if (!found) return nullptr;
            item = TreeView_GetChild(Tree(), found);
        }
        return found;
    }
    POINTL NodePoint(HTREEITEM node) const {
        RECT rect = {};
        TreeView_GetItemRect(Tree(), node, &rect, TRUE);
        POINT point = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        ClientToScreen(Tree(), &point);
        return {point.x, point.y};
    }
    bool Expanded(HTREEITEM node) const {
        return (TreeView_GetItemState(Tree(), node, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    }
    std::vector<std::string> ListNames() const {
        std::vector<std::string> names;
        HWND list = GetDlgItem(window, IDC_LIST_VIEW);
        for (int row = 0; row < ListView_GetItemCount(list); ++row) {
            char text[MAX_PATH] = "";
            ListView_GetItemText(list, row, 0, text, sizeof text);
            names.push_back(text);
        }
        return names;
    }

    DWORD Enter(IDataObject* data, DWORD keys, POINTL point) {
        DWORD effect = AllEffects;
        EXPECT_EQ(target->DragEnter(data, keys, point, &effect), S_OK);
        return effect;
    }
    DWORD Over(DWORD keys, POINTL point) {
        DWORD effect = AllEffects;
        EXPECT_EQ(target->DragOver(keys, point, &effect), S_OK);
        return effect;
    }
    DWORD Drop(IDataObject* data, DWORD keys, POINTL point) {
        DWORD effect = AllEffects;
        EXPECT_EQ(target->Drop(data, keys, point, &effect), S_OK);
        return effect;
    }

    char savedFolder[MAX_PATH] = {};
    std::string folder;
    std::string archive;
    PakeloSession pakelo;
    HWND window = nullptr;
    IDropTarget* target = nullptr;
    UINT (*SavedTrackDropMenu)(HWND, HMENU, POINT) = nullptr;
};

TEST_F(DropTarget, TheWindowIsRegisteredAndTheObjectCountsItsReferences) {
    IDropTarget* other = CreateWindowDropTarget(window, WM_PAKELO_DROP_TARGET);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->AddRef(), 1u);
    EXPECT_EQ(RegisterDragDrop(window, other), DRAGDROP_E_ALREADYREGISTERED) << "start-up registered the window";

    struct Case {
        const char* name;
        REFIID iid;
        HRESULT expected;
    };
    const Case cases[] = {
        {"IUnknown", IID_IUnknown, S_OK},
        {"IDropTarget", IID_IDropTarget, S_OK},
        {"IDataObject", IID_IDataObject, E_NOINTERFACE},
        {"IDropSource", IID_IDropSource, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        void* object = (void*)1;
        EXPECT_EQ(other->QueryInterface(c.iid, &object), c.expected) << c.name;
        EXPECT_EQ(object, c.expected == S_OK ? (void*)other : nullptr) << c.name;
        if (c.expected == S_OK) {
            EXPECT_EQ(other->Release(), 1u) << c.name;
        }
    }
    EXPECT_EQ(other->Release(), 0u);
}

// Enter, over and drop each answer "copy" for a file list only, and only
// while the window is free; a refused drop does nothing at all.
TEST_F(DropTarget, OnlyFileListsAreTakenAndOnlyWhileTheWindowIsFree) {
    struct Case {
        const char* name;
        bool fileList;
        uint8_t busy;
        DWORD expected;
    };
    const Case cases[] = {
        {"text from an editor", false, 0, DROPEFFECT_NONE},
        {"files while an extraction runs", true, BusyCommand, DROPEFFECT_NONE},
        {"files while dragging out", true, 1, DROPEFFECT_NONE},
        {"files, window free", true, 0, DROPEFFECT_COPY},
    };
    for (const Case& c : cases) {
        IDataObject* data = c.fileList ? FileList({archive}) : CreateTestDataObject({{CF_TEXT, "some text"}});
        BusyState = c.busy;
        DialogRobot robot;
        EXPECT_EQ(Enter(data, MK_LBUTTON, ListPoint()), c.expected) << c.name;
        EXPECT_EQ(Over(MK_LBUTTON, ListPoint()), c.expected) << c.name;
        EXPECT_EQ(Drop(data, 0, ListPoint()), (DWORD)DROPEFFECT_NONE) << c.name << ": no effect goes back to a source";
        EXPECT_EQ(BusyState, c.busy) << c.name;
        BusyState = 0;
        data->Release();
        EXPECT_TRUE(robot.Seen().empty()) << c.name << ": " << robot.Describe();
        // Only the accepted drop opened the one dropped archive (DropAction 0).
        EXPECT_EQ(CurrentArchive.IsOpen, c.expected == DROPEFFECT_COPY ? 1 : 0) << c.name;
    }
}

TEST_F(DropTarget, RestingOnATreeNodeHighlightsExpandsThenSelectsIt) {
    OpenTheArchive();
    HTREEITEM docs = Node({"----", "docs"});
    HTREEITEM top = Node({"----"});
    ASSERT_TRUE(docs && top);
    TreeView_Expand(Tree(), docs, TVE_COLLAPSE);
    TreeView_SelectItem(Tree(), TreeView_GetRoot(Tree()));
    PumpMessages(20);
    ASSERT_EQ(ListNames().size(), 3u) << "the archive node shows all members";
    IDataObject* data = FileList({folder + "src\\new.txt"});

    EXPECT_EQ(Enter(data, MK_LBUTTON, NodePoint(docs)), (DWORD)DROPEFFECT_COPY);
    EXPECT_EQ(TreeView_GetDropHilight(Tree()), docs) << "highlighted at once";
    struct Step {
        DWORD now;
        bool expanded;
        bool selected;
    };
    const Step steps[] = {
        {5000, false, false},  // The rest starts here.
        {6000, false, false},  // One second exactly: not more than one.
        {6001, true, false},
        {7000, true, false},   // Two seconds exactly.
        {7001, true, true},    // The list now shows the folder; the timing starts again.
        {9002, true, true},
    };
    for (const Step& step : steps) {
        fakeNow = step.now;
        EXPECT_EQ(Over(MK_LBUTTON, NodePoint(docs)), (DWORD)DROPEFFECT_COPY) << step.now;
        PumpMessages(0);
        EXPECT_EQ(Expanded(docs), step.expanded) << step.now;
        EXPECT_EQ(TreeView_GetSelection(Tree()) == docs, step.selected) << step.now;
    }
    EXPECT_EQ(ListNames(), std::vector<std::string>{"b.txt"}) << "the list shows docs";

    // Another node takes the highlight and starts its own timing.
    fakeNow = 20000;
    Over(MK_LBUTTON, NodePoint(top));
    EXPECT_EQ(TreeView_GetDropHilight(Tree()), top);
    fakeNow = 40000;
    Over(MK_LBUTTON, NodePoint(top));
    EXPECT_EQ(TreeView_GetSelection(Tree()), docs) << "the first rest on a node only starts the clock";
    // Over the list the highlight goes; so it does when the drag leaves.
    Over(MK_LBUTTON, ListPoint());
    EXPECT_EQ(TreeView_GetDropHilight(Tree()), nullptr);
    Over(MK_LBUTTON, NodePoint(top));
    ASSERT_EQ(TreeView_GetDropHilight(Tree()), top);
    EXPECT_EQ(target->DragLeave(), S_OK);
    EXPECT_EQ(TreeView_GetDropHilight(Tree()), nullptr);
    data->Release();
}

// Whatever DropAction and the buttons say: no drop menu, the files are added
// below the folder of the node.
TEST_F(DropTarget, FilesDroppedOnAHighlightedNodeGoIntoItsFolder) {
    OpenTheArchive();
    HTREEITEM docs = Node({"----", "docs"});
    ASSERT_NE(docs, nullptr);
    Settings.BehaviourSettings.DropAction = 2;
    IDataObject* data = FileList({folder + "src\\new.txt"});
    Enter(data, MK_RBUTTON, NodePoint(docs));
    Over(MK_RBUTTON, NodePoint(docs));
    DialogRobot robot;
    robot.AnswerEverything([](HWND) { return IDYES; });
    EXPECT_EQ(Drop(data, 0, NodePoint(docs)), (DWORD)DROPEFFECT_NONE);
    data->Release();
    EXPECT_TRUE(menusShown.empty());
    ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
    EXPECT_EQ(robot.Seen()[0].text, "開いている書庫に追加しますか？");
    EXPECT_EQ(TreeView_GetDropHilight(Tree()), nullptr);
    EXPECT_EQ(BusyState, 0);
    EXPECT_EQ(Settings.BehaviourSettings.DropAction, 2);
    std::string list = folder + "list.txt";
    ASSERT_EQ(RunUnixCommand("lha l '" + UnixPath(archive) + "' > '" + UnixPath(list) + "'"), 0);
    std::string listing;
    ReadWholeFile(list, &listing);
    EXPECT_NE(listing.find("docs/new.txt"), std::string::npos) << listing;
    EXPECT_NE(listing.find("docs/img/a.txt"), std::string::npos) << listing;
}

TEST_F(DropTarget, TheDropMenuDecidesForOneDropByTheKeysOfTheEntry) {
    char desktop[MAX_PATH];
    GetSpecialFolderPath(desktop, sizeof desktop, CSIDL_DESKTOP);
    ASSERT_NE(desktop[0], '\0');
    const std::string extracted = std::string(desktop) + "c.txt";
    DeleteFileA(extracted.c_str());
    struct Case {
        const char* name;
        DWORD enterKeys, overKeys, dropKeys;
        UINT answer;
        bool menu;
        bool opened;     // The archive was opened (normal handling).
        bool onDesktop;  // Its members were extracted to the desktop.
    };
    const Case cases[] = {
        {"right button, キャンセル", MK_RBUTTON, MK_RBUTTON, 0, IDM_DROP_CANCEL, true, false, false},
        {"right button, menu dismissed", MK_RBUTTON, MK_RBUTTON, 0, 0, true, false, false},
        {"right button, デスクトップに", MK_RBUTTON, MK_RBUTTON, 0, IDM_DROP_EXTRACT_DESKTOP, true, false, true},
        {"Shift at the entry, let go before the drop, 通常処理", MK_LBUTTON | MK_SHIFT, MK_LBUTTON, 0,
         IDM_DROP_NORMAL, true, true, false},
        {"Shift pressed only while hovering", MK_LBUTTON, MK_LBUTTON | MK_SHIFT, MK_SHIFT, IDM_DROP_CANCEL, false,
         true, false},
    };
    for (const Case& c : cases) {
        CloseArchive(window, 0);
        menusShown.clear();
        menuAnswer = c.answer;
        Settings.BehaviourSettings.DropAction = 0;
        Settings.BehaviourSettings.ExtractPlaceMode = 3;
        IDataObject* data = FileList({archive});
        DialogRobot robot;
        Enter(data, c.enterKeys, ListPoint());
        Over(c.overKeys, ListPoint());
        Drop(data, c.dropKeys, ListPoint());
        data->Release();
        EXPECT_TRUE(robot.Seen().empty()) << c.name << ": " << robot.Describe();
        EXPECT_EQ(menusShown, c.menu ? std::vector<std::string>{"通常処理"} : std::vector<std::string>{}) << c.name;
        EXPECT_EQ(CurrentArchive.IsOpen, c.opened ? 1 : 0) << c.name;
        EXPECT_EQ(FileExists(extracted.c_str()), c.onDesktop ? 1 : 0) << c.name;
        EXPECT_EQ(Settings.BehaviourSettings.DropAction, 0) << c.name << ": put back";
        EXPECT_EQ(Settings.BehaviourSettings.ExtractPlaceMode, 3) << c.name << ": put back";
        EXPECT_EQ(BusyState, 0) << c.name;
        DeleteFileA(extracted.c_str());
        DeleteTree((std::string(desktop) + "docs").c_str());
    }
}

}  // namespace

namespace {

// The real pop-up: the first item of the drop menu chosen with the keyboard
// is "通常処理", which opens the one dropped archive.
TEST_F(DropTarget, TheRealDropMenuHandsBackTheChosenItem) {
    TrackDropMenu = SavedTrackDropMenu;
    IDataObject* data = FileList({archive});
    Enter(data, MK_RBUTTON, ListPoint());
    // The menu's own loop takes these keys from the thread's queue.
    PostMessageA(window, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageA(window, WM_KEYDOWN, VK_RETURN, 0);
    DialogRobot robot;
    Drop(data, 0, ListPoint());
    data->Release();
    EXPECT_TRUE(robot.Seen().empty()) << robot.Describe();
    EXPECT_EQ(CurrentArchive.IsOpen, 1);
    EXPECT_EQ(std::string(CurrentArchive.ArchivePath), archive);
}

}  // namespace

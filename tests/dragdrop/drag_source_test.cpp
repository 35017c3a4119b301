// Dragging members out: the data object, its format enumerator and the drop
// source as a drop target sees them, the DROPFILES block, and the main
// window's answers to data requests before and after the drop.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

#include <map>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "archive/current_archive.h"
#include "common/file_utils.h"
#include "dragdrop/drag_request.h"
#include "dragdrop/drag_source.h"
#include "dragdrop/drop_files.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/message_pump.h"
#include "tests/support/pakelo/pakelo_session.h"
#include "tests/support/program_runner.h"
#include "tests/support/test_paths.h"

namespace {

const UINT AskMessage = WM_APP + 7;
HGLOBAL answer = nullptr;  // What the stand-in window hands out.
std::vector<WPARAM> asked;   // The formats it was asked for.

LRESULT CALLBACK AnsweringWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != AskMessage) return DefWindowProcA(window, message, wParam, lParam);
    asked.push_back(wParam);
    *(HGLOBAL*)lParam = answer;
    return 0;
}

HWND CreateAnsweringWindow() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = AnsweringWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "PakeloDragAnswer";
    RegisterClassA(&windowClass);
    return CreateWindowA("PakeloDragAnswer", "", 0, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

std::string BlockBytes(HGLOBAL block) {
    std::string bytes((const char*)GlobalLock(block), GlobalSize(block));
    GlobalUnlock(block);
    return bytes;
}

FORMATETC Request(CLIPFORMAT format, DWORD tymed) { return {format, nullptr, DVASPECT_CONTENT, -1, tymed}; }

TEST(DragDataObject, OffersOneFileListInGlobalMemoryAndAsksTheWindowForIt) {
    HWND window = CreateAnsweringWindow();
    IDataObject* data = CreateDragDataObject(window, AskMessage);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->AddRef(), 1u);

    struct Case {
        const char* name;
        FORMATETC request;
        HRESULT expected;
    };
    const Case cases[] = {
        {"file list in global memory", Request(CF_HDROP, TYMED_HGLOBAL), S_OK},
        {"file list, any medium", Request(CF_HDROP, TYMED_HGLOBAL | TYMED_ISTREAM | TYMED_FILE), S_OK},
        {"file list in a stream only", Request(CF_HDROP, TYMED_ISTREAM), DV_E_FORMATETC},
        {"text", Request(CF_TEXT, TYMED_HGLOBAL), DV_E_FORMATETC},
    };
    for (const Case& c : cases) {
        FORMATETC request = c.request;
        EXPECT_EQ(data->QueryGetData(&request), c.expected) << c.name;
        asked.clear();
        answer = GlobalAlloc(GMEM_MOVEABLE, 4);
        STGMEDIUM medium = {};
        HRESULT got = data->GetData(&request, &medium);
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_EQ(asked, c.expected == S_OK ? std::vector<WPARAM>{CF_HDROP} : std::vector<WPARAM>{}) << c.name;
        if (got == S_OK) {
            EXPECT_EQ(medium.tymed, (DWORD)TYMED_HGLOBAL) << c.name;
            EXPECT_EQ(medium.hGlobal, answer) << c.name;
            EXPECT_EQ(medium.pUnkForRelease, nullptr) << c.name;
        }
        GlobalFree(answer);
    }
    // No data from the window: the medium is full.
    answer = nullptr;
    FORMATETC request = Request(CF_HDROP, TYMED_HGLOBAL);
    STGMEDIUM medium = {};
    EXPECT_EQ(data->GetData(&request, &medium), STG_E_MEDIUMFULL);

    FORMATETC canonical = {};
    EXPECT_EQ(data->GetDataHere(&request, &medium), E_NOTIMPL);
    EXPECT_EQ(data->GetCanonicalFormatEtc(&request, &canonical), E_NOTIMPL);
    EXPECT_EQ(data->SetData(&request, &medium, FALSE), E_NOTIMPL);
    DWORD connection = 0;
    IEnumSTATDATA* advises = nullptr;
    EXPECT_EQ(data->DAdvise(&request, 0, nullptr, &connection), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(data->DUnadvise(1), OLE_E_NOCONNECTION);
    EXPECT_EQ(data->EnumDAdvise(&advises), OLE_E_ADVISENOTSUPPORTED);
    void* object = (void*)1;
    EXPECT_EQ(data->QueryInterface(IID_IDropSource, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(data->QueryInterface(IID_IUnknown, &object), S_OK);
    EXPECT_EQ(object, (void*)data);
    data->Release();
    EXPECT_EQ(data->Release(), 0u);
    DestroyWindow(window);
}

TEST(DragDataObject, EnumeratesItsFormatAndKeepsItselfAliveForTheEnumerator) {
    IDataObject* data = CreateDragDataObject(nullptr, AskMessage);
    ASSERT_NE(data, nullptr);
    data->AddRef();
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_GET, nullptr), E_INVALIDARG);
    IEnumFORMATETC* formats = (IEnumFORMATETC*)1;
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, &formats), E_NOTIMPL);
    EXPECT_EQ(formats, nullptr);
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &formats), S_OK);
    EXPECT_EQ(data->AddRef(), 3u) << "the enumerator holds the data object";
    data->Release();

    FORMATETC entries[3];
    memset(entries, 0xEE, sizeof entries);
    ULONG fetched = 99;
    EXPECT_EQ(formats->Next(1, entries, &fetched), S_OK);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(entries[0].cfFormat, CF_HDROP);
    EXPECT_EQ(entries[0].ptd, nullptr);
    EXPECT_EQ(entries[0].dwAspect, (DWORD)DVASPECT_CONTENT);
    EXPECT_EQ(entries[0].lindex, -1);
    EXPECT_EQ(entries[0].tymed, (DWORD)TYMED_HGLOBAL);
    EXPECT_EQ(formats->Next(1, entries, &fetched), S_FALSE) << "at the end";
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(formats->Reset(), S_OK);
    memset(entries, 0xEE, sizeof entries);
    EXPECT_EQ(formats->Next(3, entries, &fetched), S_FALSE) << "fewer than asked";
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(entries[1].cfFormat, 0xEEEE) << "nothing written past the entries copied";
    EXPECT_EQ(formats->Next(1, nullptr, nullptr), S_FALSE);
    EXPECT_EQ(formats->Next(2, nullptr, nullptr), E_POINTER);

    EXPECT_EQ(formats->Reset(), S_OK);
    EXPECT_EQ(formats->Skip(1), S_OK);
    EXPECT_EQ(formats->Skip(1), S_FALSE) << "past the end";
    EXPECT_EQ(formats->Reset(), S_OK);
    IEnumFORMATETC* clone = nullptr;
    ASSERT_EQ(formats->Clone(&clone), S_OK);
    EXPECT_EQ(clone->Next(1, entries, &fetched), S_OK) << "the clone starts where its original stood";
    EXPECT_EQ(formats->Skip(1), S_OK);
    EXPECT_EQ(formats->Next(1, entries, &fetched), S_FALSE);
    EXPECT_EQ(clone->Release(), 0u);

    // The data object's own reference goes first; the enumerator still works.
    EXPECT_EQ(data->Release(), 1u);
    EXPECT_EQ(formats->Reset(), S_OK);
    EXPECT_EQ(formats->Next(1, entries, &fetched), S_OK);
    EXPECT_EQ(formats->Release(), 0u);
}

TEST(DragSourceObject, ContinuesWhileTheStartingButtonIsHeld) {
    struct Case {
        const char* name;
        DWORD startButton;
        BOOL escape;
        DWORD keys;
        HRESULT expected;
    };
    const Case cases[] = {
        {"left drag, button held", MK_LBUTTON, FALSE, MK_LBUTTON | MK_SHIFT, S_OK},
        {"left drag, button let go", MK_LBUTTON, FALSE, MK_SHIFT, DRAGDROP_S_DROP},
        {"left drag, right button pressed instead", MK_LBUTTON, FALSE, MK_RBUTTON, DRAGDROP_S_DROP},
        {"left drag, Escape", MK_LBUTTON, TRUE, MK_LBUTTON, DRAGDROP_S_CANCEL},
        {"right drag, right button held", MK_RBUTTON, FALSE, MK_RBUTTON, S_OK},
        {"right drag, right button let go", MK_RBUTTON, FALSE, 0, DRAGDROP_S_DROP},
        {"right drag, left button held only", MK_RBUTTON, FALSE, MK_LBUTTON, DRAGDROP_S_DROP},
    };
    for (const Case& c : cases) {
        IDropSource* source = CreateDragSource(c.startButton, c.keys);
        ASSERT_NE(source, nullptr) << c.name;
        source->AddRef();
        EXPECT_EQ(source->QueryContinueDrag(c.escape, c.keys), c.expected) << c.name;
        EXPECT_EQ(source->GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS) << c.name;
        void* object = (void*)1;
        EXPECT_EQ(source->QueryInterface(IID_IDataObject, &object), E_NOINTERFACE) << c.name;
        EXPECT_EQ(source->QueryInterface(IID_IDropSource, &object), S_OK) << c.name;
        source->Release();
        EXPECT_EQ(source->Release(), 0u) << c.name;
    }
}

std::string Utf16(const std::wstring& text) {
    return std::string((const char*)text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}

TEST(DropFilesBlock, HoldsTheHeaderAndTheNamesWithAnExtraZeroCharacter) {
    auto Header = [](bool wide) {
        std::string bytes = std::string(1, '\x14') + std::string(19, '\0');  // pFiles 20, pt, fNC, fWide.
        if (wide) bytes[16] = 1;
        return bytes;
    };
    const char* two[] = {"C:\\w\\docs\\a.txt", "C:\\w\\\x95\x5c.txt"};  // 表.txt
    struct Case {
        const char* name;
        int count;
        bool wide;
        std::string expected;
    };
    const Case cases[] = {
        {"ANSI names", 2, false, Header(false) + std::string(two[0]) + '\0' + two[1] + '\0' + '\0'},
        {"UTF-16 names", 2, true,
         Header(true) + Utf16(L"C:\\w\\docs\\a.txt") + Utf16(L"C:\\w\\\u8868.txt") + std::string(2, '\0')},
        {"no name, ANSI", 0, false, Header(false) + '\0'},
        {"no name, UTF-16", 0, true, Header(true) + std::string(2, '\0')},
    };
    for (const Case& c : cases) {
        HGLOBAL block = BuildDropFiles(two, c.count, c.wide);
        ASSERT_NE(block, nullptr) << c.name;
        std::string bytes = BlockBytes(block);
        ASSERT_GE(bytes.size(), c.expected.size()) << c.name;
        EXPECT_EQ(bytes.substr(0, c.expected.size()), c.expected) << c.name;
        EXPECT_EQ(GlobalFlags(block) & GMEM_DISCARDED, 0u) << c.name;
        GlobalFree(block);
    }
}

// The main window of a Pakelo session with an LZH archive open, answering the
// requests of a drag's data object.
class DragOut : public ::testing::Test {
protected:
    static bool buttonsDown;
    static bool ButtonsDown() { return buttonsDown; }

    void SetUp() override {
        GetCurrentDirectoryA(MAX_PATH, savedFolder);
        folder = MakeProgramFolder(::testing::UnitTest::GetInstance()->current_test_info()->name(), {"unlha32.dll"});
        std::string source = UnixPath(folder) + "src";
        ASSERT_EQ(RunUnixCommand("set -e; mkdir -p '" + source + "/docs/img/deep' '" + source + "/only/sub'; cd '" +
                                 source + "'; printf a > docs/a.txt; printf b > b.txt; printf c > docs/img/c.txt;"
                                 " printf d > d.txt; printf e > docs/img/deep/e.txt; printf x > only/sub/x.txt;"
                                 " jlha a ../data.lzh docs/a.txt b.txt docs/img/c.txt d.txt docs/img/deep/e.txt"
                                 " only/sub/x.txt >/dev/null 2>&1"),
                  0);
        ASSERT_EQ(pakelo.Start(folder), StartupContinues);
        window = pakelo.window();
        Settings.BehaviourSettings.ShowOpenProgress = 0;
        Settings.BehaviourSettings.ShowResult = 0;
        Settings.BehaviourSettings.AutoFolderMode = 0;
        Settings.BehaviourSettings.OpenAfterExtract = 0;
        Settings.BehaviourSettings.AfterExtractFlags = 0;
        ASSERT_EQ(OpenArchive(window, (folder + "data.lzh").c_str()), 1);
        PumpMessages(20);
        work = WorkFolder;
        data = CreateDragDataObject(window, WM_PAKELO_DRAG_SOURCE);
        data->AddRef();
        DragButtonsDown = ButtonsDown;
        buttonsDown = true;
    }
    void TearDown() override {
        if (data) data->Release();
        BusyState = 0;
        pakelo.Close();
        SetCurrentDirectoryA(savedFolder);
    }

    // The paths of the block the data object hands out; false when it gives none.
    bool Request(std::vector<std::string>* paths, bool* wide = nullptr) {
        FORMATETC request = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium = {};
        paths->clear();
        if (data->GetData(&request, &medium) != S_OK) return false;
        HDROP drop = (HDROP)medium.hGlobal;
        UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            char path[MAX_PATH] = "";
            DragQueryFileA(drop, i, path, sizeof path);
            paths->push_back(path);
        }
        if (wide) *wide = ((DROPFILES*)GlobalLock(medium.hGlobal))->fWide != 0;
        GlobalUnlock(medium.hGlobal);
        ReleaseStgMedium(&medium);
        return true;
    }
    // The WorkFolder without the files that building the views left there.
    void EmptyWork() {
        DeleteTree(work.c_str());
        CreateDirectoryA(work.c_str(), nullptr);
    }
    // Every file below the WorkFolder, relative to it.
    std::vector<std::string> WorkFiles(const std::string& relative = "") {
        std::vector<std::string> files;
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((work + relative + "*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return files;
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                for (const std::string& inner : WorkFiles(relative + name + "\\")) files.push_back(inner);
            } else {
                files.push_back(relative + name);
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
        return files;
    }
    void SelectRows(const std::vector<std::string>& names) {
        HWND list = GetDlgItem(window, IDC_LIST_VIEW);
        for (int row = 0; row < ListView_GetItemCount(list); ++row) {
            char folderText[MAX_PATH] = "", name[MAX_PATH] = "";
            ListView_GetItemText(list, row, 6, folderText, sizeof folderText);
            ListView_GetItemText(list, row, 0, name, sizeof name);
            bool wanted = false;
            for (const std::string& n : names) wanted |= n == std::string(folderText) + name;
            ListView_SetItemState(list, row, wanted ? LVIS_SELECTED : 0, LVIS_SELECTED);
        }
    }
    bool SelectNode(const std::vector<std::string>& path) {
        HWND tree = GetDlgItem(window, IDC_TREE_VIEW);
        HTREEITEM item = TreeView_GetRoot(tree), found = nullptr;
        for (const std::string& text : path) {
            for (found = nullptr; item; item = TreeView_GetNextSibling(tree, item)) {
                char buffer[MAX_PATH] = "";
                TVITEMA query = {};
                query.mask = TVIF_TEXT;
                query.hItem = item;
                query.pszText = buffer;
                query.cchTextMax = sizeof buffer;
                TreeView_GetItem(tree, &query);
                if (text == buffer) {
                    found = item;
                    break;
                }
            }
            if (!found) return false;
            item = TreeView_GetChild(tree, found);
        }
        TreeView_SelectItem(tree, found);  // The list follows through the window's notification.
        PumpMessages(0);
        return true;
    }

    char savedFolder[MAX_PATH] = {};
    std::string folder, work;
    PakeloSession pakelo;
    HWND window = nullptr;
    IDataObject* data = nullptr;
};
bool DragOut::buttonsDown = true;

TEST_F(DragOut, ListRowsAreExtractedOnceAtTheFirstRequestAfterTheRelease) {
    SelectRows({"docs/a.txt", "b.txt"});
    std::vector<std::string> paths;
    EXPECT_FALSE(Request(&paths)) << "no drag runs";
    BusyState = 1;
    EmptyWork();
    const std::vector<std::string> expected = {work + "docs\\a.txt", work + "b.txt"};
    DialogRobot robot;

    bool wide = false;
    ASSERT_TRUE(Request(&paths, &wide)) << "hovering";
    EXPECT_EQ(paths, expected);
    EXPECT_TRUE(wide) << "the NT family gets UTF-16 names";
    EXPECT_TRUE(WorkFiles().empty()) << "nothing extracted while the button is held";
    EXPECT_EQ(BusyState, 1);

    buttonsDown = false;
    ASSERT_TRUE(Request(&paths)) << "dropped";
    EXPECT_EQ(paths, expected);
    EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"b.txt", "docs\\a.txt"}));
    EXPECT_EQ(BusyState, 3);

    ASSERT_TRUE(DeleteFileA((work + "b.txt").c_str()));
    ASSERT_TRUE(Request(&paths)) << "asked again";
    EXPECT_EQ(paths, expected);
    EXPECT_EQ(WorkFiles(), std::vector<std::string>{"docs\\a.txt"}) << "not extracted a second time";
    EXPECT_TRUE(robot.Seen().empty()) << robot.Describe();

    FORMATETC text = {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    HGLOBAL result = (HGLOBAL)1;
    HandleDragRequest(window, CF_TEXT, &result);
    EXPECT_EQ(result, nullptr) << "only file lists";
    EXPECT_EQ(data->QueryGetData(&text), DV_E_FORMATETC);
}

TEST_F(DragOut, ATreeFolderIsOnePathAndOnlyItsOwnMembersAreExtracted) {
    struct Case {
        const char* name;
        std::vector<std::string> node;
        int autoFolderMode;
        std::string path;  // Relative to the WorkFolder; "" when no data.
        std::vector<std::string> extracted;
    };
    const Case cases[] = {
        {"a folder", {"----", "docs", "img"}, 1, "docs\\img", {"docs\\img\\c.txt"}},
        {"the top node", {"----"}, 1, "*.*", {"b.txt", "d.txt"}},
        {"the archive node, automatic folder", {"data.lzh"}, 1, "*.*", {"data\\b.txt", "data\\d.txt"}},
        {"the archive node, no automatic folder", {"data.lzh"}, 0, "*.*", {"b.txt", "d.txt"}},
        {"a folder of folders only", {"----", "only"}, 0, "", {}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SelectNode(c.node)) << c.name;
        Settings.BehaviourSettings.AutoFolderMode = (uint8_t)c.autoFolderMode;
        EmptyWork();
        ASSERT_TRUE(WriteWholeFile(work + "stale.txt", "from an earlier operation")) << c.name;
        BusyState = 2;
        buttonsDown = false;
        DialogRobot robot;
        std::vector<std::string> paths;
        bool delivered = Request(&paths);
        EXPECT_TRUE(robot.Seen().empty()) << c.name << ": " << robot.Describe();
        if (c.path.empty()) {
            EXPECT_FALSE(delivered) << c.name;
            EXPECT_EQ(BusyState, 2) << c.name;
            EXPECT_EQ(WorkFiles(), std::vector<std::string>{"stale.txt"}) << c.name;
            continue;
        }
        ASSERT_TRUE(delivered) << c.name;
        EXPECT_EQ(paths, std::vector<std::string>{work + c.path}) << c.name;
        EXPECT_EQ(WorkFiles(), c.extracted) << c.name << ": the work folder was emptied first";
        EXPECT_EQ(BusyState, 4) << c.name;
        BusyState = 0;
    }
}

}  // namespace

namespace {

// The whole drag through OLE's own loop: begun from the list, ended at once
// because OLE finds no button held, dropped on nothing that takes it
// (Pakelo's own window refuses while the drag runs). Pakelo's window sees the
// button held, as it is when a real drag enters it. Nothing is extracted, and
// the posted button release makes the window free again.
TEST_F(DragOut, ADragThatNobodyTakesLeavesTheWorkFolderAndFreesTheWindow) {
    SelectRows({"b.txt"});
    EmptyWork();
    NMLISTVIEW begin = {};
    HWND list = GetDlgItem(window, IDC_LIST_VIEW);
    begin.hdr = {list, IDC_LIST_VIEW, LVN_BEGINDRAG};
    begin.iItem = 0;
    DialogRobot robot;
    SendMessageA(window, WM_NOTIFY, IDC_LIST_VIEW, (LPARAM)&begin);
    EXPECT_NE(BusyState, 0) << "free only when the release arrives";
    PumpMessages(50);
    EXPECT_EQ(BusyState, 0);
    EXPECT_TRUE(WorkFiles().empty());
    EXPECT_TRUE(robot.Seen().empty()) << robot.Describe();
}

}  // namespace

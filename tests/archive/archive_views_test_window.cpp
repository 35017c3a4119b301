#include "tests/archive/archive_views_test_window.h"

#include <commctrl.h>

#include <cstring>

#include "archive/archive_views.h"
#include "archive/current_archive.h"
#include "common/path_utils.h"
#include "common/text.h"
#include "resources/pakelo/resource_ids.h"

static const char TestWindowClass[] = "PakeloViewTest";

// The member list asks its parent for its rows' texts, as it does in the main window.
static LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result;
    if (message == WM_NOTIFY && ((const NMHDR*)lParam)->idFrom == IDC_LIST_VIEW &&
        HandleMemberListNotify((const NMHDR*)lParam, &result))
        return result;
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND CreateViewTestWindow() {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES |
                                                          ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = TestWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = TestWindowClass;
    RegisterClassA(&windowClass);
    HWND window = CreateWindowA(TestWindowClass, "Pakelo", WS_OVERLAPPEDWINDOW, 0, 0, 800, 500, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    HWND list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, 200, 0, 600, 400, window,
                                (HMENU)IDC_LIST_VIEW, nullptr, nullptr);
    for (int column = 0; column < 9; ++column) {
        LVCOLUMNA info = {};
        info.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        char title[16];
        FormatText(title, sizeof title, "c%d", column);
        info.pszText = title;
        info.cx = 60;
        info.iSubItem = column;
        SendMessageA(list, LVM_INSERTCOLUMNA, column, (LPARAM)&info);
    }
    CreateWindowExA(WS_EX_CLIENTEDGE, WC_TREEVIEWA, "",
                    WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 0, 0, 200, 400, window,
                    (HMENU)IDC_TREE_VIEW, nullptr, nullptr);
    CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, window,
                    (HMENU)IDC_STATUS_BAR, nullptr, nullptr);
    // Hidden: destroying a shown top-level window waits for the X server under Wine.
    return window;
}

void DestroyViewTestWindow(HWND window) {
    CloseArchive(window, 0);
    DestroyWindow(window);
}

void LoadTestEntries(const std::string& archivePath, int formatId, const std::vector<TestMember>& members) {
    memset(EntryTable, 0, sizeof(ArchiveEntry) * members.size());
    for (size_t i = 0; i < members.size(); ++i) {
        ArchiveEntry& entry = EntryTable[i];
        CopyText(entry.fileName, members[i].name.c_str());
        entry.uncompressedSize = members[i].original;
        entry.compressedSize = members[i].packed;
        entry.ratio = members[i].original ? (uint16_t)(members[i].packed * 1000ull / members[i].original) : 0;
        CopyText(entry.method, "-lh5-");
        entry.date = (44 << 9) | (3 << 5) | 9;
        entry.time = (12 << 11) | (30 << 5);
    }
    CopyText(CurrentArchive.ArchivePath, archivePath.c_str());
    CurrentArchive.FormatId = (int8_t)formatId;
    CurrentArchive.EntryCount = (int16_t)members.size();
}

std::string ListCell(HWND window, int row, int column) {
    char text[600] = {};
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(GetDlgItem(window, IDC_LIST_VIEW), LVM_GETITEMTEXTA, row, (LPARAM)&item);
    return text;
}

int ListRowCount(HWND window) { return (int)SendMessageA(GetDlgItem(window, IDC_LIST_VIEW), LVM_GETITEMCOUNT, 0, 0); }

std::vector<std::string> ListColumn(HWND window, int column) {
    std::vector<std::string> texts;
    for (int row = 0; row < ListRowCount(window); ++row) texts.push_back(ListCell(window, row, column));
    return texts;
}

std::string StatusPart(HWND window, int part) {
    HWND bar = GetDlgItem(window, IDC_STATUS_BAR);
    char text[256] = {};
    if (LOWORD(SendMessageA(bar, SB_GETTEXTLENGTHA, part, 0)) < sizeof text)
        SendMessageA(bar, SB_GETTEXTA, part, (LPARAM)text);
    return text;
}

static std::string NodeText(HWND tree, HTREEITEM node) {
    char text[300] = {};
    TVITEMA item = {};
    item.mask = TVIF_TEXT;
    item.hItem = node;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(tree, TVM_GETITEMA, 0, (LPARAM)&item);
    return text;
}

static void CollectLines(HWND tree, HTREEITEM node, int depth, std::vector<std::string>* lines) {
    for (; node; node = (HTREEITEM)SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)node)) {
        lines->push_back(std::string((size_t)depth * 2, ' ') + NodeText(tree, node));
        CollectLines(tree, (HTREEITEM)SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)node), depth + 1, lines);
    }
}

std::vector<std::string> TreeLines(HWND window) {
    HWND tree = GetDlgItem(window, IDC_TREE_VIEW);
    std::vector<std::string> lines;
    CollectLines(tree, (HTREEITEM)SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0), 0, &lines);
    return lines;
}

bool SelectTreeNode(HWND window, const std::vector<std::string>& path) {
    HWND tree = GetDlgItem(window, IDC_TREE_VIEW);
    HTREEITEM node = (HTREEITEM)SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
    HTREEITEM found = nullptr;
    for (const std::string& text : path) {
        while (node && NodeText(tree, node) != text)
            node = (HTREEITEM)SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)node);
        if (!node) return false;
        found = node;
        node = (HTREEITEM)SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)node);
    }
    return found && SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)found);
}

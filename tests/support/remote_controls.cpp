#include "tests/support/remote_controls.h"

#include <commctrl.h>
#include <commdlg.h>

#include <cstring>

// A block of memory inside the process that owns a window.
class RemoteBlock {
public:
    RemoteBlock(HWND window, size_t size) : size(size) {
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
        if (process) address = (char*)VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
    }
    ~RemoteBlock() {
        if (address) VirtualFreeEx(process, address, 0, MEM_RELEASE);
        if (process) CloseHandle(process);
    }
    bool ok() const { return address != nullptr; }
    char* at(size_t offset) const { return address + offset; }
    bool Write(size_t offset, const void* data, size_t length) {
        return offset + length <= size && WriteProcessMemory(process, address + offset, data, length, nullptr);
    }
    bool Read(size_t offset, void* data, size_t length) {
        return offset + length <= size && ReadProcessMemory(process, address + offset, data, length, nullptr);
    }
    std::string ReadText(size_t offset, size_t capacity) {
        std::vector<char> text(capacity + 1, '\0');
        if (!Read(offset, text.data(), capacity)) return "";
        return text.data();
    }

private:
    HANDLE process = nullptr;
    char* address = nullptr;
    size_t size;
};

static const size_t TextCapacity = 1024;

std::string WindowTextOf(HWND window) {
    char text[4096] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, (LPARAM)text, SMTO_ABORTIFHUNG, 5000, &copied);
    return text;
}

std::vector<ListViewColumn> ListViewColumns(HWND list) {
    std::vector<ListViewColumn> columns;
    HWND header = (HWND)SendMessageA(list, LVM_GETHEADER, 0, 0);
    int count = header ? (int)SendMessageA(header, HDM_GETITEMCOUNT, 0, 0) : 0;
    RemoteBlock block(list, sizeof(LVCOLUMNA) + TextCapacity);
    if (!block.ok()) return columns;
    for (int i = 0; i < count; ++i) {
        LVCOLUMNA column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_ORDER | LVCF_FMT;
        column.pszText = block.at(sizeof column);
        column.cchTextMax = TextCapacity;
        block.Write(0, &column, sizeof column);
        char empty = '\0';
        block.Write(sizeof column, &empty, 1);
        SendMessageA(list, LVM_GETCOLUMNA, i, (LPARAM)block.at(0));
        block.Read(0, &column, sizeof column);
        columns.push_back({block.ReadText(sizeof column, TextCapacity), column.cx, column.iOrder,
                           column.fmt & LVCFMT_JUSTIFYMASK});
    }
    return columns;
}

std::vector<std::string> ListViewColumnTitles(HWND list) {
    std::vector<std::string> titles;
    for (const ListViewColumn& column : ListViewColumns(list)) titles.push_back(column.title);
    return titles;
}

bool HeaderItemRect(HWND header, int index, RECT* rect) {
    RemoteBlock block(header, sizeof(RECT));
    if (!block.ok() || !SendMessageA(header, HDM_GETITEMRECT, index, (LPARAM)block.at(0))) return false;
    return block.Read(0, rect, sizeof *rect);
}

std::vector<std::vector<std::string>> ListViewRows(HWND list, int columnCount) {
    std::vector<std::vector<std::string>> rows;
    int count = (int)SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
    RemoteBlock block(list, sizeof(LVITEMA) + TextCapacity);
    if (!block.ok()) return rows;
    for (int row = 0; row < count; ++row) {
        std::vector<std::string> texts;
        for (int column = 0; column < columnCount; ++column) {
            LVITEMA item = {};
            item.iSubItem = column;
            item.pszText = block.at(sizeof item);
            item.cchTextMax = TextCapacity;
            block.Write(0, &item, sizeof item);
            char empty = '\0';
            block.Write(sizeof item, &empty, 1);
            SendMessageA(list, LVM_GETITEMTEXTA, row, (LPARAM)block.at(0));
            texts.push_back(block.ReadText(sizeof item, TextCapacity));
        }
        rows.push_back(texts);
    }
    return rows;
}

std::vector<std::string> StatusBarTexts(HWND statusBar) {
    std::vector<std::string> texts;
    int parts = (int)SendMessageA(statusBar, SB_GETPARTS, 0, 0);
    RemoteBlock block(statusBar, TextCapacity);
    if (!block.ok()) return texts;
    for (int part = 0; part < parts; ++part) {
        int length = LOWORD(SendMessageA(statusBar, SB_GETTEXTLENGTHA, part, 0));
        if ((size_t)length >= TextCapacity) length = 0;
        char empty[1] = {};
        block.Write(0, empty, 1);
        if (length > 0) SendMessageA(statusBar, SB_GETTEXTA, part, (LPARAM)block.at(0));
        texts.push_back(block.ReadText(0, TextCapacity - 1));
    }
    return texts;
}

static void CollectTreeItems(HWND tree, HTREEITEM item, int depth, RemoteBlock& block,
                             std::vector<std::string>* items) {
    for (; item; item = (HTREEITEM)SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)item)) {
        TVITEMA record = {};
        record.mask = TVIF_TEXT | TVIF_HANDLE;
        record.hItem = item;
        record.pszText = block.at(sizeof record);
        record.cchTextMax = TextCapacity;
        block.Write(0, &record, sizeof record);
        SendMessageA(tree, TVM_GETITEMA, 0, (LPARAM)block.at(0));
        items->push_back(std::string(2 * depth, ' ') + block.ReadText(sizeof record, TextCapacity));
        HTREEITEM child = (HTREEITEM)SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)item);
        CollectTreeItems(tree, child, depth + 1, block, items);
    }
}

std::vector<std::string> TreeViewItems(HWND tree) {
    std::vector<std::string> items;
    RemoteBlock block(tree, sizeof(TVITEMA) + TextCapacity);
    if (!block.ok()) return items;
    HTREEITEM root = (HTREEITEM)SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
    CollectTreeItems(tree, root, 0, block, &items);
    return items;
}

std::vector<int> ToolbarCommands(HWND toolbar) {
    std::vector<int> commands;
    int count = (int)SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0);
    RemoteBlock block(toolbar, sizeof(TBBUTTON));
    if (!block.ok()) return commands;
    for (int i = 0; i < count; ++i) {
        TBBUTTON button = {};
        SendMessageA(toolbar, TB_GETBUTTON, i, (LPARAM)block.at(0));
        block.Read(0, &button, sizeof button);
        commands.push_back((button.fsStyle & BTNS_SEP) ? 0 : button.idCommand);
    }
    return commands;
}

std::string FileDialogFolder(HWND dialog) {
    // A wide dialog (GetOpenFileNameW) answers in UTF-16 characters.
    bool wide = IsWindowUnicode(dialog) != FALSE;
    size_t unit = wide ? sizeof(WCHAR) : 1;
    RemoteBlock block(dialog, TextCapacity * unit);
    if (!block.ok()) return "";
    WCHAR empty[1] = {};
    block.Write(0, empty, unit);
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(dialog, CDM_GETFOLDERPATH, TextCapacity - 1, (LPARAM)block.at(0), SMTO_ABORTIFHUNG, 5000,
                             &length))
        return "";
    if (!wide) return block.ReadText(0, TextCapacity - 1);
    std::vector<WCHAR> text(TextCapacity, L'\0');
    if (!block.Read(0, text.data(), (TextCapacity - 1) * sizeof(WCHAR))) return "";
    char ansi[TextCapacity * 2] = {};
    WideCharToMultiByte(CP_ACP, 0, text.data(), -1, ansi, sizeof ansi - 1, nullptr, nullptr);
    return ansi;
}

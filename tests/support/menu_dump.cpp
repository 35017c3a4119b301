#include "tests/support/menu_dump.h"

static void DescribeItems(HMENU menu, int depth, std::string* text) {
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        char label[512] = {};
        MENUITEMINFOA item = {};
        item.cbSize = sizeof item;
        item.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        item.dwTypeData = label;
        item.cch = sizeof label - 1;
        GetMenuItemInfoA(menu, i, TRUE, &item);
        std::string line(2 * depth, ' ');
        if (item.fType & MFT_SEPARATOR) {
            line += "separator";
        } else if (item.hSubMenu) {
            line += "popup \"" + std::string(label) + "\"";
        } else {
            line += std::to_string(item.wID) + " \"" + label + "\"";
        }
        // Separators always count as greyed; only items say it.
        if ((item.fState & MFS_GRAYED) && !(item.fType & MFT_SEPARATOR)) line += " greyed";
        if (item.fState & MFS_CHECKED) line += " checked";
        *text += line + "\n";
        if (item.hSubMenu) DescribeItems(item.hSubMenu, depth + 1, text);
    }
}

std::string DescribeMenu(HMENU menu) {
    std::string text;
    if (menu) DescribeItems(menu, 0, &text);
    return text;
}

std::string DescribeMenuResource(const std::string& programFile, int menuId) {
    HMODULE module = LoadLibraryExA(programFile.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return "(cannot load " + programFile + ")";
    HMENU menu = LoadMenuA(module, MAKEINTRESOURCEA(menuId));
    std::string text = menu ? DescribeMenu(menu) : "(no menu " + std::to_string(menuId) + ")";
    if (menu) DestroyMenu(menu);
    FreeLibrary(module);
    return text;
}

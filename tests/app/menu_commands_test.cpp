// The command table against the menus, the toolbar and the keyboard shortcuts:
// every command they can send has a row, every row is reachable, and a command
// that opens a dialog keeps drops out while it runs.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <set>
#include <string>

#include "app/menu_commands.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/key_table.h"
#include "settings/toolbar_layout.h"

namespace {

// The commands of a menu and its pop-ups, each with its item text.
void CollectCommands(HMENU menu, std::map<int, std::string>* commands) {
    for (int i = 0; i < GetMenuItemCount(menu); i++) {
        if (HMENU popup = GetSubMenu(menu, i)) {
            CollectCommands(popup, commands);
            continue;
        }
        UINT id = GetMenuItemID(menu, i);
        char text[128] = "";
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = sizeof text;
        if (!GetMenuItemInfoA(menu, i, TRUE, &info) || (info.fType & MFT_SEPARATOR)) continue;
        (*commands)[(int)id] = text;
    }
}

bool InNumberedRange(int command) {
    auto in = [command](int first, int count) { return command >= first && command < first + count; };
    return in(IDM_PLUGIN_FIRST, IDM_PLUGIN_COUNT) || in(IDM_HISTORY_FIRST, IDM_HISTORY_COUNT) ||
           in(IDM_SEND_TO_FIRST, IDM_SEND_TO_COUNT);
}

}  // namespace

TEST(MenuCommandTable, MatchesTheMenusToolbarAndKeys) {
    HINSTANCE module = GetModuleHandleA(nullptr);
    std::map<int, std::string> menuCommands;
    HMENU bar = LoadMenuA(module, MAKEINTRESOURCEA(IDM_MAIN_MENU));
    HMENU popups = LoadMenuA(module, MAKEINTRESOURCEA(IDM_CONTEXT_MENUS));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(popups, nullptr);
    CollectCommands(bar, &menuCommands);
    // Pop-up 2, the drop menu, answers its caller directly and sends nothing.
    for (int i = 0; i < GetMenuItemCount(popups); i++) {
        if (i != 2) CollectCommands(GetSubMenu(popups, i), &menuCommands);
    }
    DestroyMenu(bar);
    DestroyMenu(popups);
    menuCommands.erase(IDM_DELETE_FOLDER);  // Always greyed, so never sent.
    ASSERT_GT(menuCommands.size(), 30u);

    std::set<int> sent;
    for (const auto& item : menuCommands) sent.insert(item.first);
    // Added at run time below the plug-in and history lists.
    sent.insert(IDM_PLUGIN_INFO);
    sent.insert(IDM_HISTORY_CLEAR);
    for (const TBBUTTON& button : ToolbarButtonTable) {
        if (!(button.fsStyle & BTNS_SEP)) sent.insert(button.idCommand);
    }
    for (const KeyRecord& key : DefaultKeyTable) {
        if (key.key != 0) sent.insert(key.command);
    }

    std::set<int> rows;
    for (size_t i = 0; i < MenuCommandCount; i++) {
        EXPECT_TRUE(rows.insert(MenuCommandTable[i].command).second)
            << MenuCommandTable[i].command << " has two rows";
        EXPECT_EQ(FindMenuCommand(MenuCommandTable[i].command), &MenuCommandTable[i]);
    }
    for (int command : sent) {
        if (InNumberedRange(command)) continue;
        EXPECT_NE(FindMenuCommand(command), nullptr) << command << " is sent but has no row";
    }
    for (int command : rows) EXPECT_TRUE(sent.count(command)) << command << " has a row but nothing sends it";

    // "..." at the end of an item means a dialog opens: drops wait for it.
    for (const auto& item : menuCommands) {
        const std::string& text = item.second;
        const MenuCommandRow* row = FindMenuCommand(item.first);
        if (!row || text.size() < 3 || text.compare(text.size() - 3, 3, "...") != 0) continue;
        EXPECT_TRUE(row->busy) << text;
    }
    EXPECT_EQ(FindMenuCommand(0), nullptr);
}

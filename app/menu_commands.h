#pragma once
#include <windows.h>

#include <cstddef>

// One command of the menus and the toolbar: what runs it, and whether the
// window is busy (drops kept out) while it runs. The numbered ranges (plug-ins,
// history entries, send-to targets) are dispatched before the table.
struct MenuCommandRow {
    int command;
    void (*handler)(HWND window, int command);
    bool busy;
};

extern const MenuCommandRow MenuCommandTable[];
extern const size_t MenuCommandCount;

// The row for `command`, or null when the table has none.
const MenuCommandRow* FindMenuCommand(int command);

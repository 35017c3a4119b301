#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Reading controls of any process (this one included): the messages that take
// a buffer get one allocated inside the control's process.

std::string WindowTextOf(HWND window);  // WM_GETTEXT, which Windows carries across processes.

// The list view's columns in column-index order: title, width and display position.
struct ListViewColumn {
    std::string title;
    int width;
    int order;
    int format;  // LVCFMT_LEFT, LVCFMT_RIGHT ...
};
std::vector<ListViewColumn> ListViewColumns(HWND list);
std::vector<std::string> ListViewColumnTitles(HWND list);
// The rectangle of a header item in the header's client coordinates; false
// when there is no such item.
bool HeaderItemRect(HWND header, int index, RECT* rect);
// Every row's texts, columns 0 to columnCount - 1.
std::vector<std::vector<std::string>> ListViewRows(HWND list, int columnCount);
// The texts of the status bar's parts.
std::vector<std::string> StatusBarTexts(HWND statusBar);
// The tree's items depth first, each prefixed by two blanks per level.
std::vector<std::string> TreeViewItems(HWND tree);
// The toolbar's buttons from left to right as command numbers (0 for separators).
std::vector<int> ToolbarCommands(HWND toolbar);
// The folder an Explorer-style open or save dialog shows (CDM_GETFOLDERPATH), "" when none.
std::string FileDialogFolder(HWND dialog);

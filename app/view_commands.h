#pragma once
#include <windows.h>

// The View menu's commands and the list header's clicks.

// 40092, 40048, 40058: invert the setting and its check mark, then show, hide
// or raise what it belongs to.
void ToggleTreeView(HWND window);
void ToggleStatusBar(HWND window);
void ToggleAlwaysOnTop(HWND window);
// 40065 to 40068: ListViewMode 1 to 4 from the command.
void SetListViewMode(HWND window, int command);
// The nine sort orders (40080 ... 40078): the new SortCommand.
void SetSortOrder(HWND window, int command);
// 40086: invert SortReverse and sort again.
void ToggleSortReverse(HWND window);

// The sort command of a list column (0 to 8, the order of "ファイルの整頓"),
// or 0 for another column.
int SortCommandOfColumn(int column);
// A click on a column header: the order reverses at every click, also when
// the column changes, and the column's order becomes SortCommand.
void SortByClickedColumn(HWND window, int column);
// A right click on the list's header: asks for a new title of the column under
// the cursor and stores it in ColumnTitles.
void RenameColumnUnderCursor(HWND window, HWND header);

// The splitter between tree and list: a TreeWidth that keeps 3 pixels of the
// tree and 3 pixels before the client edge.
int ClampTreeWidth(int treeWidth, int clientWidth);
void SplitterButtonDown(HWND window, int x, int y);
void SplitterMouseMove(HWND window, int x, int y);
void SplitterButtonUp(HWND window);

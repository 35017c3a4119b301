#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "drivers/archive_entry.h"

// A stand-in main window with the three children the views fill: list view 100
// (details, nine columns), tree view 101 and status bar 102.
HWND CreateViewTestWindow();
void DestroyViewTestWindow(HWND window);

// Puts members into the EntryTable and CurrentArchive as a load would.
struct TestMember {
    std::string name;
    uint32_t original;
    uint32_t packed;
};
void LoadTestEntries(const std::string& archivePath, int formatId, const std::vector<TestMember>& members);

std::string ListCell(HWND window, int row, int column);
int ListRowCount(HWND window);
// Column `column` of every row, top to bottom.
std::vector<std::string> ListColumn(HWND window, int column);
std::string StatusPart(HWND window, int part);
// The tree as lines of "  " per depth and the node text, in display order.
std::vector<std::string> TreeLines(HWND window);
// Selects the node found by its path of texts from the top ({"----", "a"}).
bool SelectTreeNode(HWND window, const std::vector<std::string>& path);

#pragma once
#include <windows.h>

#include <cstddef>

// The extraction commands of the main window.

// 40007 "解凍・展開" / "すべて解凍する": every member, the place from the settings.
void ExtractAllMembers(HWND window);
// 40035 "解凍する" (list pop-up) / "選択したのだけ解凍する": the selected rows.
void ExtractSelectedMembers(HWND window);
// 40102 "解凍する" (tree pop-up): the folder of the selected tree node.
void ExtractTreeFolder(HWND window);

// The selected rows of the list view in row order, each as a double quote, the
// folder column, the name column, a double quote and a blank. Gives the number
// of rows, or -1 when the list does not fit (the destination is then empty):
// a list is handed on whole or not at all.
int BuildSelectedMemberList(HWND list, char* destination, size_t capacity);
// The member list of a tree node's folder path: "*.*" for the archive node
// (the empty path), the quoted members at the top for the "----" node, else
// the quoted path followed by "/*.*". false when it does not fit.
bool BuildFolderMemberList(const char* folderPath, char* destination, size_t capacity);

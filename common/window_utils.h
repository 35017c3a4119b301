#pragma once
#include <windows.h>

#include <cstddef>

int BrowseForFolder(HWND owner, char* destination, size_t capacity, const char* initialFolder);
int OpenFilesDialog(HWND owner, const char* title, char* destination, size_t capacity,
                    int mustExist, int archiveFilter, int multiple, int startOnDesktop);
int PickColour(HWND owner, COLORREF* colour);
void CenterWindowOver(HWND reference, HWND window);
void ForceForeground(HWND window);
void SetListItem(HWND list, const char* text, int row, int column, int image);
// The archive-internal folder path of the tree's selected item; see the tree
// of the main window. archiveFileName is the file-name part of the open archive.
void TreeSelectionPath(HWND tree, const char* archiveFileName, char* destination, size_t capacity);
void PlayEventSound(int event);  // 0 start, 1 end, 2 extracted, 3 compressed.

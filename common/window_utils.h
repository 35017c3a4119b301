#pragma once
#include <windows.h>

#include <cstddef>

int BrowseForFolder(HWND owner, char* destination, size_t capacity, const char* initialFolder);
int OpenFilesDialog(HWND owner, const char* title, char* destination, size_t capacity,
                    int mustExist, int archiveFilter, int multiple, int startOnDesktop);
// The open dialog's multiple-selection buffer (folder, zero, names each ended by
// a zero, one more zero; names from nameOffset) turned into the folder, a zero
// and the names in double quotes separated by one blank. 0 and destination
// untouched when the buffer is malformed or the result does not fit.
int FormatMultipleSelection(const char* buffer, size_t bufferSize, size_t nameOffset,
                            char* destination, size_t capacity);
int PickColour(HWND owner, COLORREF* colour);
void CenterWindowOver(HWND reference, HWND window);
void ForceForeground(HWND window);
void SetListItem(HWND list, const char* text, int row, int column, int image);
// The archive-internal folder path of the tree's selected item; see the tree
// of the main window. archiveFileName is the file-name part of the open archive.
// 0 (and the empty string) when the path does not fit.
int TreeSelectionPath(HWND tree, const char* archiveFileName, char* destination, size_t capacity);
// Plays a sound file without waiting for it; nothing for a null or empty name
// (sounds switched off, or no sound chosen for the event).
void PlayEventSound(const char* file);

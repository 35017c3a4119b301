#pragma once
#include <windows.h>
#include <shellapi.h>

// The commands that compress files picked by the user or dropped on the window.

// 40094 "ファイルを圧縮...": files chosen in the open dialog.
void CompressChosenFiles(HWND window);
// 40095 "フォルダを圧縮...": one folder chosen in the folder browser.
void CompressChosenFolder(HWND window);

// The source list of a chosen folder ("C:\in\docs\"): its parent with a
// backslash ("C:\in\") and the list "\"docs\\*.*\"". false for a drive's
// root or when the result does not fit.
bool FolderSourceList(const char* chosen, char* parent, size_t parentCapacity, char* list, size_t listCapacity);

// Files dropped on the main window, after the drop menu (if any) has set
// DropAction and ExtractPlaceMode for this drop. targetFolder (or null) is the
// tree folder the files were dropped on. Archives are opened or extracted,
// everything else compressed, as DropAction says. Files that do not lie in
// the first file's folder (or below it) are refused as a whole.
void ProcessDroppedFiles(HWND window, HDROP files, const char* targetFolder);

#pragma once
#include <windows.h>

// The history pop-up of the menu bar and its commands, over the list of
// settings/history_file.h.

// Refills the history pop-up (the fifth item of the menu bar's first pop-up)
// and remembers the menu bar for later changes; nullptr forgets it.
void RebuildHistoryMenu(HMENU menuBar);
// Refills the remembered menu bar's history pop-up, if any.
void RebuildHistoryMenu();

// Opens an archive for a history command: 1 when it opened. The archive-open
// operation (OpenArchive); tests put a stand-in here.
extern int (*HistoryArchiveOpener)(HWND owner, const char* path);

// Commands IDM_HISTORY_FIRST + n: opens entry n; when that fails, tells the user
// that the file was not found and removes the entry. 1 when the archive opened.
int HistoryCommand(HWND owner, int entry);

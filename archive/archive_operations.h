#pragma once
#include <windows.h>

#include <cstddef>

// Operations on the open archive as a whole: test, re-compression into the
// chosen format, a self-extracting program, and the deletion of members.

// 40052 "検査" and the command line's t#: the driver tests the archive and
// shows the outcome itself. Nothing for an archive a plug-in listed.
void TestArchive(HWND window);

// 40046 "再圧縮" (openAfterwards 1) and the command line's r# (0): every
// member goes into the WorkFolder and from there into a new archive named in
// the compression dialog. 1 done, 0 cancelled or failed.
int RecompressArchive(HWND window, int openAfterwards);
// The menu command: re-compress and open the result.
void RecompressOpenArchive(HWND window);

// 40027 "自己解凍書庫作成": the folder is asked, then the driver makes the
// program there.
void MakeSelfExtractingFromArchive(HWND window);
// The folder browser the self-extracting command asks with (BrowseForFolder);
// tests replace it.
extern int (*ChooseSelfExtractingFolder)(HWND owner, char* destination, size_t capacity, const char* initialFolder);

// Deletes the members of the list (quoted names each followed by a blank)
// from the open archive: LZH through its own library, the other formats by
// rebuilding the archive without them; it asks nothing beyond the refusals'
// messages. 1 done, 0 not done (refused, nothing extracted, the rebuilt
// archive not made or not put in place; the archive is then unchanged).
int DeleteFromArchive(HWND window, const char* memberList);

// 40096 "削除する" and the Delete key in the list: one question for the whole
// selection ("選択したn個のファイルを書庫から削除しますか"), then the selected
// rows go and the archive is shown again (or the views closed when it is gone).
void DeleteSelectedMembers(HWND window);

// Puts the file `replacement` in the place of `archivePath` without ever
// leaving neither: it is copied beside the archive first and then renamed over
// it in one step, so the old archive stays whole until the new one is there.
// false when it could not be put in place (the old archive is then untouched
// and no copy is left beside it).
bool ReplaceArchiveFile(const char* archivePath, const char* replacement);

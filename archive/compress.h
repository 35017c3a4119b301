#pragma once
#include <windows.h>

#include <cstddef>

// Making a new archive from files and folders, or adding them to the open one.

enum CompressMode : int {
    CompressAskName = 0,    // The name is proposed, then chosen in the compression dialog.
    CompressGivenName = 1,  // The name is CurrentArchive.ArchivePath; no dialog, no overwrite question.
    CompressRecompress = 2, // Proposed from ArchivePath, chosen in the dialog; the sources are the WorkFolder.
    CompressAutoPlace = 3,  // The folder CompressPlaceMode names plus the proposed name.
};

// A source list (quoted names, each followed by a blank; a folder as
// "name\*.*") holds at most this many bytes with its zero. Longer lists are
// refused whole: never cut into a list that names other files.
constexpr size_t SourceListCapacity = 2048;

// The mode the callers use: AutoPlace when CompressPlaceMode is not 0.
CompressMode ModeFromPlaceSetting();

// Compresses the listed sources (names relative to sourceFolder) into a new
// archive or, when the user agrees, into the open one. CompressFormat and
// ArchiveOptions are put back on every path. With openAfterwards the result is
// opened in the main window. 1 done, 0 cancelled or failed.
int CompressFiles(HWND window, const char* sourceList, const char* sourceFolder, CompressMode mode,
                  int openAfterwards);

// The archive name proposed for a source list: its first name, a folder's
// name without "\*.*", a file's without the text from its last point. false
// when the list has no quoted name or the result does not fit.
bool ProposeArchiveName(const char* sourceList, char* destination, size_t capacity);

// Appends the format's extension (".lzh" ...) unless the file name part of
// `name` already ends in it (in any case). false when it does not fit (the
// name is then unchanged).
bool RepairArchiveExtension(char* name, size_t capacity, int formatId);

// Runs the compression dialog (resource 163) with the proposed full name. 1
// when it ended with "圧縮開始": the page has stored its controls and `name`
// holds the chosen full name with the extension of the (possibly changed)
// CompressFormat. 0 when cancelled.
int RunCompressDialog(HWND owner, const char* proposedName, char* name, size_t capacity);

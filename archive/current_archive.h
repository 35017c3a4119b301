#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdint>

#include "drivers/archive_entry.h"

// The members of the open archive, in the order the driver listed them (the
// storage order). One record more than the capacity: a plug-in that lists a
// file leaves its own name in the record just after the last member.
extern ArchiveEntry EntryTable[EntryTableCapacity + 1];
// The whole uncompressed size of each member of EntryTable as LoadArchive found
// it: the 64-bit one where the library gives it, else the record's size.
extern uint64_t EntrySizes[EntryTableCapacity + 1];
// The uncompressed size of member `index`: the record's 32-bit size, or for a
// record that holds 0xFFFFFFFF (4 GiB or more) the whole size from EntrySizes.
uint64_t EntryUncompressedSize(int index);

constexpr int TypeExtensionSlotSize = 10;
constexpr int TypeNameSlotSize = 80;

// The one open archive (the progress dialog's cancel flag, CancelRequested,
// lives with that dialog in common/shared_dialogs.h). LoadArchive fills the first part; the views and the
// type tables exist from BuildArchiveViews until CloseArchive.
struct CurrentArchiveRecord {
    char ArchivePath[MAX_PATH];
    char ArchiveFolder[MAX_PATH];  // ArchivePath up to and including its last separator.
    int8_t FormatId;               // 0 to 11, or 12 for an archive a plug-in listed.
    int16_t EntryCount;
    uint8_t IsOpen;                // Loaded and shown in the views.
    uint8_t AllInFolders;          // Every member lies inside some folder.
    uint8_t HasRootedNames;        // Some member name begins with a separator.
    uint8_t IsSelfExtracting;      // The file begins with "MZ".
    uint8_t ViewsBusy;             // A view build or a sort is running (it dispatches messages).

    // Slot n of both tables is image n of the large and small icon lists.
    char (*TypeExtensions)[TypeExtensionSlotSize];  // Slot 0 "_notypes_".
    char (*TypeNames)[TypeNameSlotSize];            // Slot 0 "不明なファイル".
    int TypeSlotCount;                              // Allocated slots: EntryCount + 1.
    HIMAGELIST LargeIcons;
    HIMAGELIST SmallIcons;
    HIMAGELIST TreeIcons;
};

extern CurrentArchiveRecord CurrentArchive;

// Fills the EntryTable and CurrentArchive (all but IsOpen) through the drivers or
// a plug-in; builds no view. 1 loaded, 0 nothing can read the file (CurrentArchive
// and the EntryTable are then unchanged).
int LoadArchive(HWND window, const char* path);
// The interactive open: load, build and show the views, enable the commands,
// record the history. 1 done (also when the user cancelled the view build), 0
// not an archive.
int OpenArchive(HWND window, const char* path);
// Empties the views and releases the type tables and image lists; with
// resetStatusBar 0 the status bar is reset too. Nothing when no archive is open.
void CloseArchive(HWND window, int resetStatusBar);

// AllInFolders and HasRootedNames of a list of member names.
void ComputeNameFlags(const ArchiveEntry* entries, int count, uint8_t* allInFolders,
                      uint8_t* hasRootedNames);

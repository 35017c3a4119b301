#pragma once
#include <windows.h>

#include <cstddef>

// The ten most recently opened archives, kept in "Pakelo.his". Entry 0 is the
// most recent; the list ends at its first empty entry (later entries are kept in
// the file but never shown).
constexpr int HistoryEntryCount = 10;
constexpr size_t HistoryEntryCapacity = 260;
extern char HistoryList[HistoryEntryCount][HistoryEntryCapacity];

// Reads "Pakelo.his" (ten '?'-terminated strings); a missing file leaves the
// list empty. Over-long strings are cut to whole characters.
void LoadHistory();
// Writes the ten entries, each followed by '?'; nothing happens when the file
// cannot be written.
void SaveHistory();

// Puts the path at the top; an entry naming the same file (compared without
// regard to case, as the file system does) moves up instead of being repeated,
// and the oldest entry drops out when none does. Rebuilds the menu.
void AddToHistory(const char* path);
// Moves the entries after n one place up and empties the last one; rebuilds the menu.
void RemoveFromHistory(int entry);
// "履歴をクリア": entry 0 becomes empty, so the menu shows no entries.
void ClearHistory();
// The number of entries shown: those before the first empty one.
int HistoryShownCount();
// 1 when the two paths name the same file by the file system's rules of case.
int SameHistoryPath(const char* a, const char* b);

// Called after every change of the list, so that the history menu follows it;
// null (the start) calls nothing.
extern void (*HistoryChanged)();

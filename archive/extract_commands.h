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

// Why a member list could not be built. A list is handed on whole or not at
// all: never cut short, and never with a name whose double quote would end
// its quotes early and put the rest of the name into the archiver's command
// line as switches or further names.
constexpr int MemberListTooLong = -1;
constexpr int MemberListQuoteInName = -2;

// Tells the user why a member list was refused (one of the two codes above).
void ReportRefusedMemberList(HWND window, int reason);

// The selected rows of the list view in row order, each as a double quote, the
// folder column, the name column, a double quote and a blank. Gives the number
// of rows, or one of the two codes above (the destination is then empty).
int BuildSelectedMemberList(HWND list, char* destination, size_t capacity);
// The member list of a tree node's folder path: "*.*" for the archive node
// (the empty path), the quoted members at the top for the "----" node, else
// the quoted path followed by "/*.*". Gives 0 when built, else one of the codes.
int BuildFolderMemberList(const char* folderPath, char* destination, size_t capacity);

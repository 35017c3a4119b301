#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

// Extraction of members of the CurrentArchive into a folder.

// A member list (quoted names each followed by a blank, "dir/*.*" for one
// folder, or the bare "*.*") is built in at most this many bytes.
constexpr size_t MemberListCapacity = 2048;

// Extracts the members of the list. placeFromSettings 1: the destination comes
// from ExtractPlaceMode (possibly through the extraction dialog); 0: it is
// `destination`. A call is visible when the place comes from the settings or
// the destination lies outside the WorkFolder: only visible calls add the
// automatic folder, open the destination afterwards and may end the program.
// 1 extracted, 0 failed or cancelled.
int ExtractMembers(HWND window, const char* memberList, int placeFromSettings, const char* destination);

// Extracts from the open archive when a plug-in listed it (FormatId 12), with
// the plug-in that took it and the members it listed: the destination ends
// with a backslash and exists. Members whose names could lead outside the
// destination are left out and the user is told which. 0 success, 1 the
// plug-in cannot be loaded or cannot extract or members were left out, else
// the plug-in's own result.
int32_t ExtractWithPlugin(HWND window, const char* archivePath, const char* destination, const char* memberList);

// Whether the folder is the WorkFolder or lies inside it (full paths compared
// without regard to case).
bool IsInsideWorkFolder(const char* folder);

// Appends the archive's file name without the text from its last point (a name
// without a point whole), made safe by MakeSafeName, and a backslash to a
// folder that ends with one; a name that is nothing but its extension adds
// nothing. false when it does not fit (the folder is then unchanged).
bool AppendArchiveNameFolder(char* folder, size_t capacity, const char* archivePath);

// Opens an extracted folder for the user; Explorer by default. Tests replace it.
extern void (*OpenExtractedFolder)(const char* folder);

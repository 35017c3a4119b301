#pragma once
#include <windows.h>

#include <cstdint>

// The sheet "書庫詳細設定": one page per format with options (LZH, ZIP, CAB,
// RAR, YZ1, GCA) that edit Settings.ArchiveOptions, which the drivers turn
// into the switches of the archivers when they create an archive. Shown
// modally over `owner`, starting on the LZH page, OK and Cancel only; the
// result is PropertySheet's. Pakelo.cfg is not written here: the values reach
// it at the next save.
INT_PTR ArchiveDetailSheet(HWND owner);

// The page procedures. Each fills its controls from ArchiveOptions when the
// page is created and stores them on the sheet's apply notification (OK); a
// page never shown stores nothing, and Cancel stores nothing.
INT_PTR CALLBACK LzhDetailPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ZipDetailPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CabDetailPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK RarDetailPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK Yz1DetailPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK GcaDetailPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// Shared by the pages. A drop-down list gets `items` in order and selects
// `position` (none when it is out of range).
void FillComboList(HWND page, int comboId, const char* const* items, int count, int position);
// The selected position, or false (and *position untouched) with none selected.
bool ComboPosition(HWND page, int comboId, int* position);
// Volume-size edit boxes: right-aligned, at most nine characters, the value in
// decimal; reading takes the leading digits of the text.
void FillVolumeSizeEdit(HWND page, int editId, uint32_t value);
uint32_t VolumeSizeOfEdit(HWND page, int editId);

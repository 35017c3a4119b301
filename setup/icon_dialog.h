#pragma once
#include <windows.h>

#include <cstdint>

// The icon dialog "アイコンの変更": picks the icon of one format from a file.

// The FormatId whose icon the dialog changes.
extern uint8_t ChosenIconFormat;

// Shows the dialog for FormatIcons[ChosenIconFormat]; IDOK when the user chose
// an icon (the entry then holds it), IDCANCEL otherwise.
INT_PTR ShowIconDialog(HWND owner);

// The number of icons in a file (0 when it has none or cannot be read).
int CountFileIcons(const char* file);
// Draws the icon number `number` of `file` at 32 x 32 pixels.
void DrawFileIcon(HDC dc, const char* file, int number, int x, int y);

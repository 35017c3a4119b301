#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <cstdint>

// The fixed table of the twenty toolbar buttons and "Pakelo.tob", which stores
// the toolbar's buttons from left to right as positions in that table.

constexpr int ToolbarButtonCount = 20;
constexpr int ToolbarImageCount = 13;
// Each button's text number is its image number; separators have command 0.
extern const TBBUTTON ToolbarButtonTable[ToolbarButtonCount];
// The labels shown when ToolbarText is 1, in image order.
extern const char* const ToolbarTexts[ToolbarImageCount];

// The count is one byte, so a toolbar keeps at most 255 buttons in the file.
constexpr int ToolbarLayoutCapacity = 255;
struct ToolbarLayout {
    int count;
    uint8_t positions[ToolbarLayoutCapacity];  // Each below ToolbarButtonCount.
};

// All twenty table entries in table order: the layout without a file.
void DefaultToolbarLayout(ToolbarLayout* layout);

// Reads the bytes of "Pakelo.tob": a count byte, then that many positions. The
// file is checked rather than trusted: a count larger than the bytes that follow
// takes only those bytes, positions of 20 and more are dropped, and a button
// (not a separator) that appears again is kept only at its first place. An empty
// file gives the default layout.
void ParseToolbarLayout(const uint8_t* bytes, size_t size, ToolbarLayout* layout);

// The position of the first table entry with the command (separators, command 0,
// find entry 0), or -1 when no entry has it.
int ToolbarPositionOfCommand(int command);

// The file bytes for a toolbar whose buttons carry these commands from left to
// right; buttons the table does not know are left out, and at most 255 are kept.
// Returns the number of bytes written to `bytes` (capacity 1 + 255).
size_t BuildToolbarLayoutFile(const int* commands, int count, uint8_t (&bytes)[1 + ToolbarLayoutCapacity]);

// Reads "Pakelo.tob" from ConfigFolder; the default layout when it does not open.
void LoadToolbarLayout(ToolbarLayout* layout);
// Writes "Pakelo.tob" for these commands; nothing happens when it cannot be written.
void SaveToolbarLayoutFile(const int* commands, int count);

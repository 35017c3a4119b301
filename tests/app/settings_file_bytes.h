#pragma once
#include <cstdint>
#include <string>

#include "resources/pakelo/resource_ids.h"

// "Pakelo.cfg" as the defaults are saved, written out field by field here so
// that the test does not lean on the code it checks.
inline void PutLittleEndian(std::string* bytes, size_t offset, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) (*bytes)[offset + i] = (char)((value >> (8 * i)) & 0xFF);
}

inline std::string DefaultSettingsFileBytes() {
    std::string bytes(140, '\0');
    bytes[0] = 5;
    // WindowPlacement at 1: the rectangle 0, 0, 480, 300.
    PutLittleEndian(&bytes, 1 + 8, 480, 4);
    PutLittleEndian(&bytes, 1 + 12, 300, 4);
    // ViewSettings at 21.
    const int widths[9] = {130, 80, 80, 50, 60, 100, 80, 80, 40};
    for (int i = 0; i < 9; ++i) {
        PutLittleEndian(&bytes, 21 + 2 * i, widths[i], 2);
        bytes[21 + 18 + i] = (char)i;
    }
    PutLittleEndian(&bytes, 21 + 28, 100, 2);  // TreeWidth
    bytes[21 + 30] = 1;                        // ShowTreeView
    bytes[21 + 31] = 1;                        // ShowToolbar
    bytes[21 + 32] = 1;                        // FlatToolbar
    bytes[21 + 34] = 1;                        // ShowStatusBar
    bytes[21 + 36] = 4;                        // ListViewMode: details
    PutLittleEndian(&bytes, 21 + 40, IDM_SORT_STORAGE_ORDER, 4);  // SortCommand: storage order
    // ColourSettings at 73: both backgrounds white.
    PutLittleEndian(&bytes, 73 + 0, 0xFFFFFF, 4);
    PutLittleEndian(&bytes, 73 + 8, 0xFFFFFF, 4);
    // BehaviourSettings at 93.
    bytes[93 + 5] = 1;            // MultiInstanceMode
    bytes[93 + 8] = (char)0xFF;   // CompressFormat -1 (no creating component beside the program)
    bytes[93 + 14] = 1;           // ShowOpenProgress
    // ArchiveOptions at 112.
    bytes[112 + 0] = 2;   // LzhMethod lh5
    bytes[112 + 1] = 6;   // ZipLevel
    bytes[112 + 4] = 15;  // CabLzxLevel
    bytes[112 + 12] = 3;  // RarLevel
    bytes[112 + 21] = 1;  // GcaMethod
    // Ten empty folder and sound strings, then the nine column titles.
    bytes += std::string(10, '?');
    for (const char* title : {"ファイル名", "圧縮前", "圧縮後", "圧縮率", "圧縮形式", "日付/時間", "ファイルパス", "種類", "番号"})
        bytes += std::string(title) + "?";
    return bytes;
}

// Offsets of single fields in the file.
constexpr size_t SettingsFileRectOffset = 1;
constexpr size_t SettingsFileMultiInstanceOffset = 93 + 5;

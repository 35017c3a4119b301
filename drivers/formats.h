#pragma once

// Archive formats, in the order of the driver table.
enum FormatId : int {
    FormatLzh = 0,
    FormatZip = 1,
    FormatCab = 2,
    FormatRar = 3,
    FormatTar = 4,
    FormatArj = 5,
    FormatIsh = 6,
    FormatYz1 = 7,
    FormatAce = 8,
    FormatGca = 9,
    FormatNoa = 10,
    Format777 = 11,
    FormatPlugin = 12,  // An archive listed by a plug-in; it has no driver.
};
constexpr int DriverCount = 12;

// The format's extension with its point (".lzh" ... ".777", ".etc" for a
// plug-in archive), or "" for a number outside the table.
const char* FormatExtension(int formatId);

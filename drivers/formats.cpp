#include "drivers/formats.h"

const char* FormatExtension(int formatId) {
    static const char* const extensions[DriverCount + 1] = {
        ".lzh", ".zip", ".cab", ".rar", ".tar", ".arj", ".ish",
        ".yz1", ".ace", ".gca", ".noa", ".777", ".etc"};
    return (formatId >= 0 && formatId <= FormatPlugin) ? extensions[formatId] : "";
}

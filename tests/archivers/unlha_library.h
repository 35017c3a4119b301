#pragma once
// unlha32.dll loaded by full path from the build's bin folder, for the tests,
// and small helpers around its exports.
#include <windows.h>

#include <string>
#include <vector>

#include "tests/archivers/archiver_library.h"

struct UnlhaLibrary : ArchiverLibrary {
    UnlhaLibrary() : ArchiverLibrary("unlha32.dll", "Unlha") {}
};

std::string Quoted(const std::string& text);

// A file of `size` bytes that compresses well (text-like) or not at all.
std::string TextLikeData(size_t size, unsigned seed);
std::string RandomData(size_t size, unsigned seed);

// Every file below `folder` (relative names with "\" separators) and its contents.
struct TreeFile {
    std::string name;
    std::string contents;
    bool isFolder;
};
std::vector<TreeFile> ReadTree(const std::string& folder);
void WriteTree(const std::string& folder, const std::vector<TreeFile>& files);

// Member bytes for a hand-made archive: a level-0 header of the given method
// with `data` as its compressed data, CRC over `original`.
std::string Level0Member(const std::string& name, const std::string& method, const std::string& data,
                         const std::string& original, unsigned char attribute = 0x20);

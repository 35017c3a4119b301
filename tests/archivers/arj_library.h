#pragma once
// unarj32j.dll for the tests, ARJ archives made by Debian's arj from a tree
// written here, and hand-made archives for damaged and hostile cases.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/archivers/archiver_library.h"
#include "tests/archivers/unlha_library.h"

struct UnarjLibrary : ArchiverLibrary {
    UnarjLibrary() : ArchiverLibrary("unarj32j.dll", "Unarj") {}
};

// Writes `files` below `folder` (which exists), then gives every name the
// Shift-JIS bytes a Japanese system stores (Wine keeps names as UTF-8 on the
// Linux side), so that arj sees the names a Windows user's tree has. The tree
// can no longer be read through Wine afterwards; keep `files` as the expectation.
void WriteShiftJisTree(const std::string& folder, const std::vector<TreeFile>& files);

// Runs arj in `folder` with `arguments` (archive paths as Unix paths); true when
// it exits with 0.
bool RunArj(const std::string& folder, const std::string& arguments);

// A member's name as the library reports it: "/" separators (Shift-JIS second
// bytes left alone).
std::string SlashName(const std::string& name);

// Hand-made archives: the main header, then members, then the end mark.
struct HandMember {
    std::string name;
    std::string data;            // Stored as it is (method 0) unless `method` says otherwise.
    uint8_t method = 0;
    uint8_t fileType = 0;        // 0 file, 3 folder, 6 Unix special.
    uint8_t flags = 0;
    uint32_t originalSize = 0xFFFFFFFFu;  // The data's size when left so.
    uint32_t crc = 0;            // The data's CRC-32 when left 0.
};
std::string HandMadeArchive(const std::vector<HandMember>& members);
// One basic header with its id, size and CRC.
std::string ArjHeaderBytes(const std::string& basic);
uint32_t Crc32Of(const std::string& data);

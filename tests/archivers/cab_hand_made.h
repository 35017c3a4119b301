#pragma once
// Cabinets put together byte by byte for the tests, so that names, sizes,
// offsets and data can be anything at all.
#include <cstdint>
#include <string>
#include <vector>

struct HandFile {
    std::string name;
    uint32_t size = 0;
    uint32_t offset = 0;   // In the folder's uncompressed stream.
    uint16_t folder = 0;
    uint16_t attributes = 0x20;
};

struct HandBlock {
    std::string data;          // As stored (compressed).
    uint16_t uncompressedSize = 0;
    bool checksum = true;      // Write the right checksum (else 0: none).
};

// One folder of the given compression type holding the blocks.
std::string HandCabinet(uint16_t compressionType, const std::vector<HandBlock>& blocks,
                        const std::vector<HandFile>& files);
// A stored cabinet of whole files: their contents end to end in 32 KB blocks.
std::string StoredCabinet(const std::vector<std::pair<std::string, std::string>>& files, uint16_t attributes = 0x20);

// Offsets of fields in what HandCabinet writes (one folder, no reserve, no set).
constexpr size_t HandFolderCountAt = 26;
constexpr size_t HandCabinetSizeAt = 8;
constexpr size_t HandFilesOffsetAt = 16;
constexpr size_t HandFolderRecordAt = 36;
size_t HandFirstBlockAt(const std::string& cabinet);

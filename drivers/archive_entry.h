#pragma once
#include <cstddef>
#include <cstdint>

// One archive member, laid out as the Common Archiver API's per-member record:
// the outside libraries fill it directly.
#pragma pack(push, 1)
struct ArchiveEntry {
    uint32_t uncompressedSize;
    uint32_t compressedSize;
    uint32_t crc;
    uint32_t flag;
    uint32_t osType;
    uint16_t ratio;  // Compressed size per mille of the uncompressed size.
    uint16_t date;   // MS-DOS date.
    uint16_t time;   // MS-DOS time.
    char fileName[513];
    uint8_t reserved1[3];
    char attribute[8];
    char method[8];
    uint8_t reserved2[2];
};
#pragma pack(pop)

static_assert(sizeof(ArchiveEntry) == 560, "ArchiveEntry is 560 bytes");
static_assert(offsetof(ArchiveEntry, ratio) == 20, "");
static_assert(offsetof(ArchiveEntry, date) == 22, "");
static_assert(offsetof(ArchiveEntry, time) == 24, "");
static_assert(offsetof(ArchiveEntry, fileName) == 26, "");
static_assert(offsetof(ArchiveEntry, attribute) == 542, "");
static_assert(offsetof(ArchiveEntry, method) == 550, "");

constexpr int EntryTableCapacity = 32767;

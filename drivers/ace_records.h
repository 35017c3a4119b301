#pragma once
#include <cstddef>
#include <cstdint>

// The records unace.dll reads and writes. The open record begins with a
// pointer, so its layout follows the pointer size: 96 bytes on 32-bit
// Windows, the fields after the pointer moved by four bytes on 64-bit.
struct AceOpenRecord {
    char* archivePath;    // Allocated for the one call, freed when it returns.
    uint32_t openMode;    // 0 list, 1 extract.
    uint32_t openResult;  // Written by the library: 0 success.
    uint8_t reserved[84];
};
static_assert(offsetof(AceOpenRecord, openMode) == sizeof(void*), "");
static_assert(offsetof(AceOpenRecord, openResult) == sizeof(void*) + 4, "");
static_assert(sizeof(AceOpenRecord) == (sizeof(void*) == 4 ? 96 : 104), "");

constexpr uint32_t AceOpenForList = 0;
constexpr uint32_t AceOpenForExtract = 1;

// One member's header, filled by ACEReadHeader; only the name and the two
// sizes are the driver's.
#pragma pack(push, 1)
struct AceHeaderRecord {
    uint8_t library1[260];
    char fileName[260];
    uint8_t library2[4];
    uint32_t packedSize;
    uint32_t unpackedSize;
    uint8_t library3[36];
};
#pragma pack(pop)
static_assert(sizeof(AceHeaderRecord) == 568, "");
static_assert(offsetof(AceHeaderRecord, fileName) == 260, "");
static_assert(offsetof(AceHeaderRecord, packedSize) == 524, "");
static_assert(offsetof(AceHeaderRecord, unpackedSize) == 528, "");

constexpr int AceSkipMember = 0;
constexpr int AceExtractMember = 2;

// Packed size per mille of the unpacked size, without overflow: 0 for an
// empty member, at most 65535 for one that grew.
uint16_t AceRatio(uint32_t packedSize, uint32_t unpackedSize);


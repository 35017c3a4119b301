#include "archivers/common/binary_file.h"
#include "archivers/cab/cab_format.h"

uint32_t CabChecksum(const uint8_t* data, size_t size, uint32_t seed) {
    uint32_t sum = seed;
    size_t words = size / 4;
    for (size_t i = 0; i < words; ++i) sum ^= ArcGet32(data + 4 * i);
    const uint8_t* rest = data + 4 * words;
    uint32_t last = 0;
    switch (size & 3) {
        case 3: last = static_cast<uint32_t>(rest[0]) << 16 | static_cast<uint32_t>(rest[1]) << 8 | rest[2]; break;
        case 2: last = static_cast<uint32_t>(rest[0]) << 8 | rest[1]; break;
        case 1: last = rest[0]; break;
    }
    return sum ^ last;
}

uint32_t CabDataChecksum(uint16_t compressedSize, uint16_t uncompressedSize, const uint8_t* data) {
    uint8_t sizes[4];
    ArcPut16(sizes, compressedSize);
    ArcPut16(sizes + 2, uncompressedSize);
    return CabChecksum(sizes, 4, CabChecksum(data, compressedSize, 0));
}

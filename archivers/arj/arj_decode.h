#pragma once
// Decoding one ARJ member (or one part of a member split over volumes): the
// stored method 0, the static-Huffman LZ methods 1 to 3 (the LZH codec's
// block decoder with ARJ's dictionary), the fastest method 4, and garbling.
// Plain C++ without system headers, so that it also builds natively for fuzzing.
#include <cstddef>
#include <cstdint>

#include "archivers/common/decode_status.h"
#include "archivers/lzh/lzh_codec.h"

// The password of a garbled member: each byte of the data is XORed with the
// next password byte plus the member's modifier. `length` 0: not garbled.
struct ArjGarble {
    const uint8_t* password = nullptr;
    size_t length = 0;
    uint8_t modifier = 0;
};

// The CRC checked is the CRC-32.
using ArjDecodeResult = ArcDecodeStatus;

// Decodes exactly `compressedSize` input bytes (never reading more) into exactly
// `originalSize` output bytes and compares their CRC-32 with `expectedCrc`.
// Whatever the input, it never writes past its window or buffers and always ends.
ArjDecodeResult ArjDecodeMember(uint8_t method, LzhReader input, uint64_t compressedSize, LzhWriter output,
                                uint64_t originalSize, uint32_t expectedCrc, const ArjGarble& garble);

// Method 4: literals and matches with lengths and distances in a simple
// variable-width code, no Huffman tables.
LzhResult ArjDecodeFastest(LzhReader input, uint64_t compressedSize, LzhWriter output, uint64_t originalSize);


#pragma once
// The per-method coders behind LzhDecode and LzhEncode, and the constants of the
// static-Huffman block format that the encoder and the decoder share.
#include <cstdint>

#include "archivers/lzh/lzh_codec.h"

// Block format of -lh4- to -lh7-: a 16-bit count of codes, then the code
// lengths of the T code (which codes the C lengths), of the C code (literals
// and match lengths) and of the P code (position bit counts), then the codes.
const int kLzhCharCodes = 510;       // 256 literals + match lengths 3..256
const int kLzhLengthCodes = 19;      // T code: 0-2 zero runs, 3-18 lengths 1-16
const int kLzhLengthCountBits = 5;
const int kLzhCharCountBits = 9;
const int kLzhMinMatch = 3;
const int kLzhMaxMatch = 256;
const int kLzhMaxPositionCodes = 17;

struct LzhStaticMethod {
    int dictionaryBits;   // 12 (-lh4-), 13, 15, 16 (-lh7-)
    int positionCodes;    // 14, 14, 16, 17
    int positionCountBits;  // 4, 4, 5, 5
};

// Method must be Lh4 to Lh7. ARJ's methods 1 to 3 use the same block format
// with a dictionary of 26624 bytes and 17 position codes: {15, 17, 5}.
LzhStaticMethod LzhStaticMethodFor(LzhMethod method);

// With `crc` null no CRC-16 is kept (ARJ checks its members with CRC-32).
LzhResult LzhDecodeStatic(const LzhStaticMethod& method, LzhReader input,
                          uint64_t compressedSize, LzhWriter output, uint64_t originalSize,
                          uint16_t* crc);
LzhResult LzhDecodeAdaptive(LzhReader input, uint64_t compressedSize, LzhWriter output,
                            uint64_t originalSize, uint16_t* crc);
LzhResult LzhEncodeStatic(const LzhStaticMethod& method, LzhReader input,
                          uint64_t originalSize, LzhWriter output, uint64_t* compressedSize,
                          uint16_t* crc);
LzhResult LzhEncodeAdaptive(LzhReader input, uint64_t originalSize, LzhWriter output,
                            uint64_t* compressedSize, uint16_t* crc);

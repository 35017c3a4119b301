#pragma once
// Decoding tables for the canonical Huffman codes of the LZH methods. Codes are
// up to 16 bits long; the first `primaryBits` bits index a table, longer codes
// are resolved from the per-length code ranges.
#include <cstdint>

#include "archivers/lzh/lzh_bit_input.h"

struct LzhHuffmanDecoder {
    static const int kMaxSymbols = 510;
    static const int kMaxPrimaryBits = 12;
    static const uint16_t kLongCode = 31;  // length field of a primary entry for a longer code

    int primaryBits;
    // symbol << 5 | code length (0 for the one symbol of a single-symbol table).
    uint16_t primary[1 << kMaxPrimaryBits];
    // Left-aligned 16-bit first code of each length; first[17] = 0x10000.
    uint32_t first[18];
    uint16_t offset[17];   // index in `sorted` of the first symbol of each length
    uint16_t sorted[kMaxSymbols];
};

// Builds the table from code lengths (0 = unused). Gives false for lengths over
// 16 and for codes that are over-subscribed or incomplete.
bool LzhBuildDecoder(LzhHuffmanDecoder* d, const uint8_t* lengths, int symbolCount,
                     int primaryBits);
// A table whose one symbol takes no bits at all.
void LzhBuildSingleDecoder(LzhHuffmanDecoder* d, int symbol, int primaryBits);

uint32_t LzhDecodeLongSymbol(const LzhHuffmanDecoder* d, LzhBitInput* in);

// Needs 16 bits available (after LzhRefill).
inline uint32_t LzhDecodeSymbol(const LzhHuffmanDecoder* d, LzhBitInput* in) {
    uint32_t entry = d->primary[LzhPeekBits(in, d->primaryBits)];
    uint32_t length = entry & 31;
    if (length == LzhHuffmanDecoder::kLongCode) return LzhDecodeLongSymbol(d, in);
    LzhDropBits(in, static_cast<int>(length));
    return entry >> 5;
}

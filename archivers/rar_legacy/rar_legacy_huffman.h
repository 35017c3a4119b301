#pragma once
// Canonical Huffman decoding tables built from code lengths (0 = unused, 1..15),
// as the RAR 2.0 and 2.9 methods send them. Codes up to kQuickBits long are
// found with one table lookup; longer ones by comparing against the left-aligned
// limit of each length. Incomplete or over-full length sets still give a table
// that decodes some symbol below the table's size, never an out-of-range one.
#include <cstdint>

#include "archivers/rar_legacy/rar_legacy_bit_input.h"

namespace rar_legacy {

struct HuffmanTable {
    static const unsigned kMaxSymbols = 306;
    static const unsigned kQuickBits = 10;

    unsigned count;
    uint32_t limit[16];   // limit[L]: first 16-bit left-aligned value past the codes of length <= L
    uint32_t first[16];   // first[L]: index in symbols of the first code of length L
    uint16_t symbols[kMaxSymbols];
    uint16_t quick_symbol[1 << kQuickBits];
    uint8_t quick_length[1 << kQuickBits];  // 0: the code is longer than kQuickBits
};

void BuildHuffmanTable(HuffmanTable& table, const uint8_t* lengths, unsigned count);

inline unsigned DecodeSymbol(BitInput& in, const HuffmanTable& table) {
    uint32_t field = in.GetBits();
    unsigned quick = field >> (16 - HuffmanTable::kQuickBits);
    unsigned length = table.quick_length[quick];
    if (length != 0) {
        in.AddBits(length);
        return table.quick_symbol[quick];
    }
    length = 15;
    for (unsigned l = HuffmanTable::kQuickBits + 1; l < 15; l++) {
        if (field < table.limit[l]) {
            length = l;
            break;
        }
    }
    in.AddBits(length);
    uint32_t index = table.first[length] + ((field - table.limit[length - 1]) >> (16 - length));
    return index < table.count ? table.symbols[index] : 0;
}

}  // namespace rar_legacy

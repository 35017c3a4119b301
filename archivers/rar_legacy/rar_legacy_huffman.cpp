#include "archivers/rar_legacy/rar_legacy_huffman.h"

#include <cstring>

namespace rar_legacy {

void BuildHuffmanTable(HuffmanTable& table, const uint8_t* lengths, unsigned count) {
    if (count > HuffmanTable::kMaxSymbols) count = HuffmanTable::kMaxSymbols;
    table.count = count;
    unsigned per_length[16] = {0};
    for (unsigned i = 0; i < count; i++) per_length[lengths[i] & 15]++;
    per_length[0] = 0;

    table.limit[0] = 0;
    table.first[0] = 0;
    uint32_t upper = 0;
    for (unsigned l = 1; l < 16; l++) {
        upper += per_length[l];
        table.limit[l] = upper << (16 - l);
        upper *= 2;
        table.first[l] = table.first[l - 1] + per_length[l - 1];
    }

    std::memset(table.symbols, 0, sizeof(table.symbols));
    uint32_t next[16];
    std::memcpy(next, table.first, sizeof(next));
    for (unsigned i = 0; i < count; i++) {
        unsigned l = lengths[i] & 15;
        if (l != 0) table.symbols[next[l]++] = uint16_t(i);
    }

    unsigned l = 1;
    for (unsigned code = 0; code < (1u << HuffmanTable::kQuickBits); code++) {
        uint32_t field = code << (16 - HuffmanTable::kQuickBits);
        while (l < 16 && field >= table.limit[l]) l++;
        if (l > HuffmanTable::kQuickBits) {
            table.quick_length[code] = 0;
            table.quick_symbol[code] = 0;
            continue;
        }
        uint32_t index = table.first[l] + ((field - table.limit[l - 1]) >> (16 - l));
        table.quick_length[code] = uint8_t(l);
        table.quick_symbol[code] = index < count ? table.symbols[index] : 0;
    }
}

}  // namespace rar_legacy

#include "archivers/lzh/lzh_huffman_decode.h"

#include <cstring>

bool LzhBuildDecoder(LzhHuffmanDecoder* d, const uint8_t* lengths, int symbolCount,
                     int primaryBits) {
    unsigned count[17] = {};
    for (int s = 0; s < symbolCount; s++) {
        if (lengths[s] > 16) return false;
        count[lengths[s]]++;
    }
    // The code must fill the 16-bit code space exactly.
    uint32_t space = 0;
    for (int len = 1; len <= 16; len++) space += count[len] << (16 - len);
    if (space != 0x10000) return false;

    d->primaryBits = primaryBits;
    uint32_t next[17];
    uint16_t position = 0;
    d->first[0] = 0;
    uint32_t code = 0;
    for (int len = 1; len <= 16; len++) {
        d->first[len] = code;
        next[len] = code;
        d->offset[len] = position;
        position = static_cast<uint16_t>(position + count[len]);
        code += count[len] << (16 - len);
    }
    d->first[17] = 0x10000;
    uint16_t fill[17];
    for (int len = 1; len <= 16; len++) fill[len] = d->offset[len];
    for (int s = 0; s < symbolCount; s++) {
        if (lengths[s]) d->sorted[fill[lengths[s]]++] = static_cast<uint16_t>(s);
    }

    int shift = 16 - primaryBits;
    for (int len = 1; len <= 16; len++) {
        for (unsigned i = 0; i < count[len]; i++) {
            int s = d->sorted[d->offset[len] + i];
            uint32_t c = next[len];
            next[len] += 1u << (16 - len);
            if (len <= primaryBits) {
                uint32_t start = c >> shift;
                uint32_t n = 1u << (primaryBits - len);
                uint16_t entry = static_cast<uint16_t>(s << 5 | len);
                for (uint32_t k = 0; k < n; k++) d->primary[start + k] = entry;
            } else {
                d->primary[c >> shift] = LzhHuffmanDecoder::kLongCode;
            }
        }
    }
    return true;
}

void LzhBuildSingleDecoder(LzhHuffmanDecoder* d, int symbol, int primaryBits) {
    d->primaryBits = primaryBits;
    uint16_t entry = static_cast<uint16_t>(symbol << 5);
    for (int i = 0; i < (1 << primaryBits); i++) d->primary[i] = entry;
}

uint32_t LzhDecodeLongSymbol(const LzhHuffmanDecoder* d, LzhBitInput* in) {
    uint32_t window = LzhPeekBits(in, 16);
    for (int len = d->primaryBits + 1; len <= 16; len++) {
        if (window < d->first[len + 1]) {
            LzhDropBits(in, len);
            return d->sorted[d->offset[len] + ((window - d->first[len]) >> (16 - len))];
        }
    }
    // Unreachable for a complete code: the ranges cover the whole code space.
    LzhDropBits(in, 16);
    return 0;
}

#pragma once
// Most-significant-bit-first reading of an LZH stream through the caller's
// reader. Never fetches more than the stream's compressed size; past its end
// the decoder sees zero bits, and a count of those tells a stream that really
// ran short (CorruptData) from one whose last code merely ended near the end.
#include <cstddef>
#include <cstdint>

#include "archivers/lzh/lzh_codec.h"

struct LzhBitInput {
    static const size_t kBufferSize = 1 << 16;
    // More zero bytes than this after the end means codes were taken from
    // beyond it: a refill looks at most eight bytes ahead.
    static const uint64_t kMaxPadding = 16;

    LzhReader reader;
    uint64_t unread;       // bytes of the stream not yet fetched from the reader
    uint64_t bits;         // the next bit is bit 63
    int count;             // valid bits in `bits`
    size_t next;
    size_t end;
    uint64_t padding;      // zero bytes supplied after the end of the stream
    LzhResult failure;     // Ok until the reader failed or the stream overran
    uint8_t buffer[kBufferSize];
};

void LzhBitInputStart(LzhBitInput* in, LzhReader reader, uint64_t compressedSize);
// Slow refill: fetches from the reader, or pads past the end of the stream.
void LzhBitInputRefillSlow(LzhBitInput* in);

// Makes at least 56 bits available.
inline void LzhRefill(LzhBitInput* in) {
    if (in->count > 56) return;
    if (in->end - in->next >= 8) {
        const uint8_t* p = in->buffer + in->next;
        uint64_t word = (uint64_t)p[0] << 56 | (uint64_t)p[1] << 48 | (uint64_t)p[2] << 40 |
                        (uint64_t)p[3] << 32 | (uint64_t)p[4] << 24 | (uint64_t)p[5] << 16 |
                        (uint64_t)p[6] << 8 | (uint64_t)p[7];
        // Bits below the new count are the following bytes themselves, so
        // setting them again on the next refill changes nothing.
        in->bits |= word >> in->count;
        int bytes = (63 - in->count) >> 3;
        in->next += bytes;
        in->count += bytes * 8;
        return;
    }
    LzhBitInputRefillSlow(in);
}

// Peek and drop take at most 32 bits, and only after a refill made them available.
inline uint32_t LzhPeekBits(const LzhBitInput* in, int n) {
    return static_cast<uint32_t>(in->bits >> (64 - n));
}
inline void LzhDropBits(LzhBitInput* in, int n) {
    in->bits <<= n;
    in->count -= n;
}
inline uint32_t LzhGetBits(LzhBitInput* in, int n) {
    if (n == 0) return 0;
    uint32_t v = LzhPeekBits(in, n);
    LzhDropBits(in, n);
    return v;
}

// Gives CorruptData when codes were read from beyond the end of the stream,
// otherwise the failure recorded so far (Ok or ReadError).
LzhResult LzhBitInputFinish(const LzhBitInput* in);

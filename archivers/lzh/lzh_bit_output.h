#pragma once
// Most-significant-bit-first writing of an LZH stream to the caller's writer.
#include <cstddef>
#include <cstdint>

#include "archivers/lzh/lzh_codec.h"

struct LzhBitOutput {
    static const size_t kBufferSize = 1 << 16;

    LzhWriter writer;
    uint64_t bits;     // the low `count` bits are pending
    int count;
    size_t used;
    uint64_t written;  // bytes handed to the writer
    bool failed;       // the writer refused; later output is dropped
    uint8_t buffer[kBufferSize + 8];
};

void LzhBitOutputStart(LzhBitOutput* out, LzhWriter writer);
void LzhBitOutputDrain(LzhBitOutput* out);
// Pads the last byte with zero bits and writes everything; false when the
// writer refused at any time. Nothing follows the last byte: some decoders
// refuse a stream with bytes left over.
bool LzhBitOutputFinish(LzhBitOutput* out);

// Appends the low `n` bits of `value` (n <= 32).
inline void LzhPutBits(LzhBitOutput* out, int n, uint32_t value) {
    out->bits = out->bits << n | value;
    out->count += n;
    if (out->count >= 32) {
        out->count -= 32;
        uint32_t word = static_cast<uint32_t>(out->bits >> out->count);
        uint8_t* p = out->buffer + out->used;
        p[0] = static_cast<uint8_t>(word >> 24);
        p[1] = static_cast<uint8_t>(word >> 16);
        p[2] = static_cast<uint8_t>(word >> 8);
        p[3] = static_cast<uint8_t>(word);
        out->used += 4;
        if (out->used >= LzhBitOutput::kBufferSize) LzhBitOutputDrain(out);
    }
}

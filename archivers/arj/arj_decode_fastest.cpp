// ARJ's method 4. Each item starts with a length code: up to seven 1 bits, a
// 0 bit unless all seven were 1, then as many bits as there were 1 bits; the
// value is 0 for a literal (eight bits follow) or n for a match of n + 2 bytes.
// A match's distance code is alike: up to four 1 bits from a width of 9 bits,
// then that many bits, giving distances of 1 to 15872.
#include <memory>

#include "archivers/arj/arj_decode.h"
#include "archivers/lzh/lzh_bit_input.h"
#include "archivers/lzh/lzh_output_window.h"

namespace {

const int kLengthWidthStart = 0;
const int kLengthWidthStop = 7;
const int kDistanceWidthStart = 9;
const int kDistanceWidthStop = 13;
const int kMatchBias = 2;
// The compressor's dictionary is 26624 bytes; distances reach 15872.
const size_t kHistory = 1 << 15;

struct FastestDecoder {
    LzhBitInput in;
    LzhOutputWindow window;
};

// Needs up to 2 * stop - start bits available.
inline uint32_t ReadCode(LzhBitInput* in, int start, int stop) {
    uint32_t plus = 0;
    int width = start;
    while (width < stop && LzhGetBits(in, 1)) {
        plus += 1u << width;
        ++width;
    }
    return plus + LzhGetBits(in, width);
}

}  // namespace

LzhResult ArjDecodeFastest(LzhReader input, uint64_t compressedSize, LzhWriter output, uint64_t originalSize) {
    std::unique_ptr<FastestDecoder> d(new FastestDecoder);
    LzhBitInput* in = &d->in;
    LzhOutputWindow* w = &d->window;
    LzhBitInputStart(in, input, compressedSize);
    LzhOutputWindowStart(w, kHistory, output, 0, 0);
    w->trackCrc = false;

    uint64_t left = originalSize;
    while (left > 0) {
        if (in->failure != LzhResult::Ok) return in->failure;
        if (!LzhOutputWindowReserve(w)) return LzhResult::WriteError;
        // One item takes at most 14 + 17 bits, well inside one refill.
        LzhRefill(in);
        uint32_t c = ReadCode(in, kLengthWidthStart, kLengthWidthStop);
        if (c == 0) {
            w->data[w->pos++] = static_cast<uint8_t>(LzhGetBits(in, 8));
            left--;
            continue;
        }
        size_t length = c + kMatchBias;
        size_t distance = ReadCode(in, kDistanceWidthStart, kDistanceWidthStop) + 1;
        if (distance > w->pos) return in->failure != LzhResult::Ok ? in->failure : LzhResult::CorruptData;
        if (length > left) length = static_cast<size_t>(left);
        LzhCopyMatch(w, distance, length);
        left -= length;
    }
    if (!LzhOutputWindowFlush(w)) return LzhResult::WriteError;
    return LzhBitInputFinish(in);
}

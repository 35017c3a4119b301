#pragma once
// The decoders' output: a linear buffer that holds the dictionary (the last
// `historySize` bytes) followed by room for new output. Matches copy inside it
// without wrapping; when the room runs short the new bytes go to the writer and
// the dictionary moves to the front.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "archivers/lzh/lzh_codec.h"

struct LzhOutputWindow {
    // Longest match of any method, so that a match never needs a check per byte.
    static const size_t kMaxMatch = 256;
    static const size_t kRoom = 1 << 18;

    std::unique_ptr<uint8_t[]> data;
    size_t historySize;
    size_t capacity;
    size_t pos;       // where the next byte goes
    size_t flushed;   // data[flushed, pos) is not yet written
    LzhWriter writer;
    uint16_t crc;
    bool trackCrc;    // false: the caller checks the output with a checksum of its own
};

// `prefill` bytes of `prefillByte` come before the output (the adaptive method
// starts from a dictionary of blanks); they are history, never written.
void LzhOutputWindowStart(LzhOutputWindow* w, size_t historySize, LzhWriter writer,
                          size_t prefill, uint8_t prefillByte);
// Writes what is pending (updating `crc` when `trackCrc` is set); false when
// the writer refused.
bool LzhOutputWindowFlush(LzhOutputWindow* w);
// Flushes and moves the dictionary to the front; false when the writer refused.
bool LzhOutputWindowSlide(LzhOutputWindow* w);
// Makes room for one literal or match; false when the writer refused.
inline bool LzhOutputWindowReserve(LzhOutputWindow* w) {
    if (w->pos + LzhOutputWindow::kMaxMatch <= w->capacity) return true;
    return LzhOutputWindowSlide(w);
}

// Copies `length` bytes from `distance` back (1 = the previous byte); the
// caller has checked distance <= pos and length <= kMaxMatch.
inline void LzhCopyMatch(LzhOutputWindow* w, size_t distance, size_t length) {
    uint8_t* out = w->data.get() + w->pos;
    const uint8_t* from = out - distance;
    w->pos += length;
    if (distance >= 8) {
        // Eight bytes at a time may run up to seven bytes past the match, into
        // the free room that kMaxMatch keeps; the next output overwrites them.
        uint8_t* end = out + length;
        do {
            uint64_t v;
            __builtin_memcpy(&v, from, 8);
            __builtin_memcpy(out, &v, 8);
            out += 8;
            from += 8;
        } while (out < end);
        return;
    }
    while (length--) *out++ = *from++;
}

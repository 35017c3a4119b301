#pragma once
// Most-significant-bit-first reader over the packed bytes of one member. The
// buffer keeps a zero-filled margin after the data so that the decoders can
// look ahead without bounds checks between refills; once the source has ended,
// reading far into that margin counts as an overrun (truncated data).
#include <cstddef>
#include <cstdint>

#include "archivers/rar_legacy/rar_legacy_unpack.h"

namespace rar_legacy {

struct BitInput {
    // Room for the data, plus the margin the decoders may run into between two
    // checks (a whole table or a filter header is far less than this).
    static const size_t kDataSize = 0x10000;
    static const size_t kMargin = 0x1000;
    static const size_t kRefillAhead = 0x800;

    ByteSource source;
    uint8_t* buffer;  // kDataSize + kMargin bytes
    size_t addr;      // byte position of the next bit
    unsigned bit;     // bit position inside that byte, 0..7
    size_t top;       // end of the valid data in buffer
    size_t border;    // Refill once addr passes this
    bool ended;       // the source has no more bytes

    uint32_t GetBits() const {
        const uint8_t* p = buffer + addr;
        uint32_t v = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        return (v >> (8 - bit)) & 0xffff;
    }
    void AddBits(unsigned count) {
        count += bit;
        addr += count >> 3;
        bit = count & 7;
    }
    void AlignToByte() {
        if (bit != 0) AddBits(8 - bit);
    }
    void Check() {
        if (addr > border) Refill();
    }
    // A byte at the current (aligned) position, for the PPMd range decoder.
    uint8_t GetByte() {
        Check();
        return addr < kDataSize + kMargin ? buffer[addr++] : 0;
    }
    // True once the decoder has read well past the end of the packed data.
    bool Overrun() const { return ended && addr > top + kRefillAhead; }
    // True once bits past the end of the packed data were used: the data was
    // cut short, whatever the decoder made of the zeros that followed.
    bool ConsumedPastEnd() const { return ended && (addr > top || (addr == top && bit > 0)); }
    // True while some real (not margin) bytes are left.
    bool HasData() const { return addr < top; }

    void Start(ByteSource new_source);
    void Refill();
};

// A bounded reader over bytes already in memory (the parameters and code of a
// filter definition).
struct MemoryBitInput {
    const uint8_t* data;  // size bytes followed by at least 4 zero bytes
    size_t size;
    size_t addr;
    unsigned bit;

    uint32_t GetBits() const {
        if (addr + 3 > size + 4) return 0;
        const uint8_t* p = data + addr;
        uint32_t v = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        return (v >> (8 - bit)) & 0xffff;
    }
    void AddBits(unsigned count) {
        count += bit;
        addr += count >> 3;
        bit = count & 7;
        if (addr > size + 1) addr = size + 1;
    }
    bool Overflow() const { return addr > size; }
};

}  // namespace rar_legacy

#pragma once
// Reading little-endian fields and RAR 5 variable-length numbers from a header
// held in memory. Every read is checked against the end; a read past it marks
// the cursor as failed and yields zeros, so a parser checks `failed` once per
// record instead of after every field.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace rar {

struct ByteCursor {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
    bool failed = false;

    ByteCursor(const uint8_t* bytes, size_t length) : data(bytes), size(length) {}

    size_t Left() const { return failed ? 0 : size - position; }

    bool Take(void* out, size_t count) {
        if (failed || count > size - position) {
            failed = true;
            if (out && count) memset(out, 0, count);
            return false;
        }
        if (out && count) memcpy(out, data + position, count);
        position += count;
        return true;
    }
    bool Skip(uint64_t count) {
        if (failed || count > size - position) {
            failed = true;
            return false;
        }
        position += static_cast<size_t>(count);
        return true;
    }
    uint8_t U8() {
        uint8_t v = 0;
        Take(&v, 1);
        return v;
    }
    uint16_t U16() {
        uint8_t b[2];
        Take(b, 2);
        return static_cast<uint16_t>(b[0] | (b[1] << 8));
    }
    uint32_t U32() {
        uint8_t b[4];
        Take(b, 4);
        return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
               (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    }
    uint64_t U64() {
        uint64_t low = U32();
        uint64_t high = U32();
        return low | (high << 32);
    }
    // Seven bits per byte, low bits first, the top bit set while more follow;
    // at most ten bytes and 64 bits.
    uint64_t Vint() {
        uint64_t value = 0;
        for (unsigned shift = 0; shift < 70; shift += 7) {
            uint8_t b = 0;
            if (!Take(&b, 1)) return 0;
            if (shift == 63 && (b & 0x7E)) break;
            value |= static_cast<uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return value;
        }
        failed = true;
        return 0;
    }
};

inline uint32_t GetLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline void PutLe32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace rar

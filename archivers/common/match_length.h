#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Length of the common prefix of a and b, at most limit bytes. Compares eight
// bytes at a time; the match finders of the LZ encoders spend most of their
// time here.
inline size_t ArcMatchLength(const uint8_t* a, const uint8_t* b, size_t limit) {
    size_t n = 0;
    while (n + 8 <= limit) {
        uint64_t x, y;
        memcpy(&x, a + n, 8);
        memcpy(&y, b + n, 8);
        if (x != y) return n + (__builtin_ctzll(x ^ y) >> 3);
        n += 8;
    }
    while (n < limit && a[n] == b[n]) n++;
    return n;
}

#include "archivers/rar/rar_blake2sp.h"

#include <cstring>

namespace rar {
namespace {

const uint32_t Iv[8] = {0x6A09E667u, 0xBB67AE85u, 0x3C6EF372u, 0xA54FF53Au,
                        0x510E527Fu, 0x9B05688Cu, 0x1F83D9ABu, 0x5BE0CD19u};

const uint8_t Sigma[10][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
    {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4}, {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8},
    {9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13}, {2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9},
    {12, 5, 1, 15, 14, 13, 4, 10, 0, 7, 6, 3, 9, 2, 8, 11}, {13, 11, 7, 14, 12, 1, 3, 9, 5, 0, 15, 4, 8, 6, 2, 10},
    {6, 15, 14, 9, 11, 3, 0, 8, 12, 2, 13, 7, 1, 4, 10, 5}, {10, 2, 8, 4, 7, 6, 1, 5, 15, 11, 9, 14, 3, 12, 13, 0},
};

inline uint32_t Rotr(uint32_t x, unsigned n) { return (x >> n) | (x << (32 - n)); }

inline uint32_t Load32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

void Compress(Blake2sState* s, const uint8_t block[64], bool final) {
    uint32_t m[16], v[16];
    for (int i = 0; i < 16; ++i) m[i] = Load32(block + i * 4);
    for (int i = 0; i < 8; ++i) v[i] = s->h[i];
    for (int i = 0; i < 8; ++i) v[8 + i] = Iv[i];
    v[12] ^= static_cast<uint32_t>(s->counter);
    v[13] ^= static_cast<uint32_t>(s->counter >> 32);
    if (final) {
        v[14] = ~v[14];
        if (s->lastNode) v[15] = ~v[15];
    }
#define RAR_G(a, b, c, d, x, y)            \
    a = a + b + (x);                       \
    d = Rotr(d ^ a, 16);                   \
    c = c + d;                             \
    b = Rotr(b ^ c, 12);                   \
    a = a + b + (y);                       \
    d = Rotr(d ^ a, 8);                    \
    c = c + d;                             \
    b = Rotr(b ^ c, 7);
    for (int r = 0; r < 10; ++r) {
        const uint8_t* z = Sigma[r];
        RAR_G(v[0], v[4], v[8], v[12], m[z[0]], m[z[1]]);
        RAR_G(v[1], v[5], v[9], v[13], m[z[2]], m[z[3]]);
        RAR_G(v[2], v[6], v[10], v[14], m[z[4]], m[z[5]]);
        RAR_G(v[3], v[7], v[11], v[15], m[z[6]], m[z[7]]);
        RAR_G(v[0], v[5], v[10], v[15], m[z[8]], m[z[9]]);
        RAR_G(v[1], v[6], v[11], v[12], m[z[10]], m[z[11]]);
        RAR_G(v[2], v[7], v[8], v[13], m[z[12]], m[z[13]]);
        RAR_G(v[3], v[4], v[9], v[14], m[z[14]], m[z[15]]);
    }
#undef RAR_G
    for (int i = 0; i < 8; ++i) s->h[i] ^= v[i] ^ v[8 + i];
}

// Parameter block words: digest length 32, no key, fanout and depth as given,
// leaf length 0, node offset, node depth, inner length.
void Init(Blake2sState* s, unsigned fanout, unsigned depth, uint32_t nodeOffset, unsigned nodeDepth,
          unsigned innerLength, bool lastNode) {
    uint32_t p[8] = {};
    p[0] = 32u | (fanout << 16) | (depth << 24);
    p[2] = nodeOffset;
    p[3] = (nodeDepth << 16) | (innerLength << 24);
    for (int i = 0; i < 8; ++i) s->h[i] = Iv[i] ^ p[i];
    s->counter = 0;
    s->buffered = 0;
    s->lastNode = lastNode;
}

// The last block is held back until Final, which compresses it with the
// final flag set.
void Update(Blake2sState* s, const uint8_t* data, size_t size) {
    while (size > 0) {
        if (s->buffered == 64) {
            s->counter += 64;
            Compress(s, s->buffer, false);
            s->buffered = 0;
        }
        size_t take = 64 - s->buffered;
        if (take > size) take = size;
        memcpy(s->buffer + s->buffered, data, take);
        s->buffered += take;
        data += take;
        size -= take;
    }
}

void Final(Blake2sState* s, uint8_t digest[32]) {
    s->counter += s->buffered;
    memset(s->buffer + s->buffered, 0, 64 - s->buffered);
    Compress(s, s->buffer, true);
    for (int i = 0; i < 8; ++i) {
        digest[i * 4] = static_cast<uint8_t>(s->h[i]);
        digest[i * 4 + 1] = static_cast<uint8_t>(s->h[i] >> 8);
        digest[i * 4 + 2] = static_cast<uint8_t>(s->h[i] >> 16);
        digest[i * 4 + 3] = static_cast<uint8_t>(s->h[i] >> 24);
    }
}

}  // namespace

void Blake2spInit(Blake2spState* state) {
    for (uint32_t i = 0; i < 8; ++i) Init(&state->leaves[i], 8, 2, i, 0, 32, i == 7);
    Init(&state->root, 8, 2, 0, 1, 32, true);
    state->total = 0;
}

void Blake2spUpdate(Blake2spState* state, const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        size_t leaf = static_cast<size_t>((state->total / 64) % 8);
        size_t take = 64 - static_cast<size_t>(state->total % 64);
        if (take > size) take = size;
        Update(&state->leaves[leaf], p, take);
        state->total += take;
        p += take;
        size -= take;
    }
}

void Blake2spFinal(Blake2spState* state, uint8_t digest[32]) {
    uint8_t leafDigest[32];
    for (int i = 0; i < 8; ++i) {
        Final(&state->leaves[i], leafDigest);
        Update(&state->root, leafDigest, 32);
    }
    Final(&state->root, digest);
}

void Blake2s256(const void* data, size_t size, uint8_t digest[32]) {
    Blake2sState s;
    Init(&s, 1, 1, 0, 0, 0, false);
    Update(&s, static_cast<const uint8_t*>(data), size);
    Final(&s, digest);
}

}  // namespace rar

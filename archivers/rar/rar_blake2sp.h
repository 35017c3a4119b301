#pragma once
// BLAKE2sp, the hash RAR 5 stores for members: eight BLAKE2s leaves that take
// the input's 64-byte blocks in turn, and a root BLAKE2s over the eight leaf
// digests. libgcrypt offers BLAKE2s only with its default parameters, and the
// tree needs leaves with their own node offsets and flags, so the BLAKE2s
// compression is carried here.
#include <cstddef>
#include <cstdint>

namespace rar {

struct Blake2sState {
    uint32_t h[8];
    uint64_t counter;
    uint8_t buffer[64];
    size_t buffered;
    bool lastNode;
};

struct Blake2spState {
    Blake2sState leaves[8];
    Blake2sState root;
    uint64_t total;
};

void Blake2spInit(Blake2spState* state);
void Blake2spUpdate(Blake2spState* state, const void* data, size_t size);
void Blake2spFinal(Blake2spState* state, uint8_t digest[32]);

// Plain BLAKE2s-256 (no key), for checking the compression against libgcrypt.
void Blake2s256(const void* data, size_t size, uint8_t digest[32]);

}  // namespace rar

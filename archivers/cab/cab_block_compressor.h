#pragma once
// Compressing a folder block by block: stored, MSZIP ("CK" and a raw deflate
// stream per block, the previous block as its dictionary) or LZX (one frame
// per block). Restart begins a new folder: no history is carried over.
#include <zlib.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "archivers/cab/cab_lzx.h"

struct CabBlockCompressor {
    uint16_t compressionType = 0;
    z_stream zip = {};
    bool zipStarted = false;
    std::vector<uint8_t> history;
    std::unique_ptr<LzxEncoder> lzx;
};

// False when the type names no method we write (or zlib cannot start).
bool CabStartCompressor(CabBlockCompressor* compressor, uint16_t compressionType);
bool CabRestartCompressor(CabBlockCompressor* compressor);
// Compresses one block of at most 32 KB into *output.
bool CabCompressBlock(CabBlockCompressor* compressor, const uint8_t* data, size_t size, std::vector<uint8_t>* output);
void CabEndCompressor(CabBlockCompressor* compressor);

#pragma once
// Decoding one folder block by block: every CFDATA block's checksum is checked
// (when the writer stored one), then the block is decoded as stored data,
// MSZIP (a raw deflate stream per block with the previous 32 KB as its
// dictionary) or LZX. Quantum folders are refused as an unknown method.
#include <zlib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archivers/cab/cab_archive.h"
#include "archivers/cab/cab_lzx.h"

enum class CabDecodeStatus { Ok, UnknownMethod, ReadError, ChecksumMismatch, CorruptData };

const char* CabDecodeStatusText(CabDecodeStatus status);

struct CabFolderReader {
    CabArchive* archive = nullptr;
    const CabFolder* folder = nullptr;
    size_t nextBlock = 0;
    uint64_t position = 0;  // Uncompressed bytes delivered so far.
    z_stream zip = {};
    bool zipStarted = false;
    std::vector<uint8_t> history;  // MSZIP: the previous block's output.
    std::unique_ptr<LzxDecoder> lzx;
    std::vector<uint8_t> input;
    std::vector<uint8_t> output;
};

CabDecodeStatus CabStartFolder(CabFolderReader* reader, CabArchive* archive, uint32_t folder);
// Decodes the next block into reader->output. *size gets its length, 0 after
// the last block.
CabDecodeStatus CabReadFolderBlock(CabFolderReader* reader, size_t* size);
void CabEndFolder(CabFolderReader* reader);

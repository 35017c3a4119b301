#pragma once
// LZX as cabinets use it: windows of 2^15 to 2^21 bytes, a stream of 32 KB
// frames (one frame per CFDATA block), verbatim, aligned-offset and
// uncompressed blocks, three repeated offsets, and the optional translation of
// x86 CALL targets (E8) that the decoder undoes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "archivers/cab/cab_huffman.h"

constexpr int LzxMinWindowBits = 15;
constexpr int LzxMaxWindowBits = 21;
constexpr int LzxMinMatch = 2;
constexpr int LzxMaxMatch = 257;
constexpr int LzxPrimaryLengths = 7;
constexpr int LzxLengthSymbols = 249;
constexpr int LzxPretreeSymbols = 20;
constexpr int LzxAlignedSymbols = 8;
constexpr int LzxMaxPositionSlots = 50;
constexpr int LzxMaxMainSymbols = 256 + LzxMaxPositionSlots * 8;
constexpr size_t LzxFrameSize = 32768;

enum LzxBlockType { LzxBlockVerbatim = 1, LzxBlockAligned = 2, LzxBlockUncompressed = 3 };

// Position slots for a window size, their extra bits and base positions.
int LzxPositionSlots(int windowBits);
extern const uint8_t LzxExtraBits[LzxMaxPositionSlots + 1];
extern const uint32_t LzxPositionBase[LzxMaxPositionSlots + 1];

struct LzxDecoder {
    int windowBits = 0;
    uint32_t windowSize = 0;
    std::vector<uint8_t> window;
    uint32_t windowPosition = 0;
    uint32_t frameStart = 0;     // Window position of the frame being decoded.
    uint64_t total = 0;          // Bytes decoded in this stream before that frame.
    uint32_t frames = 0;
    uint32_t repeated[3] = {1, 1, 1};
    int mainSymbols = 0;
    uint8_t mainLengths[LzxMaxMainSymbols] = {};
    uint8_t lengthLengths[LzxLengthSymbols] = {};
    uint8_t alignedLengths[LzxAlignedSymbols] = {};
    CabDecodeTable mainTable, lengthTable, alignedTable;
    int blockType = 0;
    uint32_t blockRemaining = 0;
    uint32_t blockLength = 0;
    bool headerRead = false;
    bool padPending = false;     // An odd uncompressed block's pad byte is still to skip.
    uint32_t translationSize = 0;  // E8 translation file size, 0 when off.
};

// False for a window size outside 15 to 21 bits.
bool LzxStartDecoder(LzxDecoder* decoder, int windowBits);
// Decodes one frame of `outputSize` bytes (32 KB, or less for the last frame)
// from its compressed bytes. False when the data is damaged; never writes past
// the window or `output`.
bool LzxDecodeFrame(LzxDecoder* decoder, const uint8_t* input, size_t inputSize, uint8_t* output,
                    size_t outputSize);

// The encoder: hash chains find matches within the window; each frame is one
// verbatim or aligned-offset block (or an uncompressed block when that is
// smaller), ending on a 16-bit boundary so that it fills one CFDATA block.
struct LzxEncoder {
    int windowBits = 0;
    uint32_t windowSize = 0;
    int positionSlots = 0;
    std::vector<uint8_t> buffer;   // History and the frame being encoded.
    uint64_t bufferStart = 0;      // Stream position of buffer[0].
    size_t bufferUsed = 0;
    std::vector<uint32_t> head;    // Newest position + 1 of each hash, 0 for none.
    std::vector<uint32_t> chain;   // Previous position + 1 with the same hash.
    uint64_t total = 0;
    uint32_t repeated[3] = {1, 1, 1};
    uint8_t mainLengths[LzxMaxMainSymbols] = {};
    uint8_t lengthLengths[LzxLengthSymbols] = {};
    bool headerWritten = false;
    int hashBits = 0;
    int maxChain = 32;             // Chain positions tried per search.
};

bool LzxStartEncoder(LzxEncoder* encoder, int windowBits);
// Encodes the next frame (at most 32 KB) and replaces *output with its bytes.
void LzxEncodeFrame(LzxEncoder* encoder, const uint8_t* input, size_t size, std::vector<uint8_t>* output);

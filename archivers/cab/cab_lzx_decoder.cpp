// The LZX decoder. Input is read as 16-bit little-endian words, bits taken
// from the most significant end; past the end of a frame's input the reader
// gives zeros, and a frame that needed them is damaged.
#include <cstring>

#include "archivers/common/binary_file.h"
#include "archivers/cab/cab_lzx.h"

namespace {

struct BitReader {
    const uint8_t* data;
    size_t size;
    size_t position;   // Next byte to load.
    uint32_t buffer;   // Bits not yet used, from the top.
    int count;
};

void Start(BitReader* r, const uint8_t* data, size_t size, size_t position) {
    r->data = data;
    r->size = size;
    r->position = position;
    r->buffer = 0;
    r->count = 0;
}

inline void Fill(BitReader* r) {
    while (r->count <= 16) {
        uint32_t word = 0;
        if (r->position + 1 < r->size) word = r->data[r->position] | (r->data[r->position + 1] << 8);
        else if (r->position < r->size) word = r->data[r->position];
        r->buffer |= word << (16 - r->count);
        r->count += 16;
        r->position += 2;
    }
}

inline uint32_t Peek(BitReader* r, int n) {
    Fill(r);
    return r->buffer >> (32 - n);
}

inline void Skip(BitReader* r, int n) {
    r->buffer <<= n;
    r->count -= n;
}

inline uint32_t Read(BitReader* r, int n) {
    if (n == 0) return 0;
    uint32_t value = Peek(r, n);
    Skip(r, n);
    return value;
}

// Bits used so far, counted from the start of the frame's input.
inline uint64_t Used(const BitReader* r) { return static_cast<uint64_t>(r->position) * 8 - r->count; }
inline bool Overrun(const BitReader* r) { return Used(r) > static_cast<uint64_t>(r->size) * 8; }

// Byte position after aligning to 16 bits the way uncompressed blocks do: 1
// to 16 bits of padding.
size_t AlignedBytePosition(const BitReader* r) {
    uint64_t used = Used(r);
    used = (used % 16 == 0) ? used + 16 : (used + 15) / 16 * 16;
    return static_cast<size_t>(used / 8);
}

inline bool DecodeSymbol(BitReader* r, const CabDecodeTable& table, uint32_t* symbol) {
    if (table.empty) return false;
    uint32_t entry = table.entries[Peek(r, table.bits)];
    if (entry == 0) return false;
    Skip(r, entry & 31);
    *symbol = entry >> 5;
    return true;
}

// Code lengths [first, last) sent as differences to the previous lengths,
// through a pretree of twenty symbols.
bool ReadLengths(BitReader* r, uint8_t* lengths, int first, int last) {
    uint8_t pretreeLengths[LzxPretreeSymbols];
    for (int i = 0; i < LzxPretreeSymbols; ++i) pretreeLengths[i] = static_cast<uint8_t>(Read(r, 4));
    CabDecodeTable pretree;
    if (!CabBuildDecodeTable(pretreeLengths, LzxPretreeSymbols, 16, &pretree)) return false;
    for (int x = first; x < last;) {
        uint32_t z;
        if (!DecodeSymbol(r, pretree, &z)) return false;
        if (z == 17 || z == 18) {
            int run = z == 17 ? static_cast<int>(Read(r, 4)) + 4 : static_cast<int>(Read(r, 5)) + 20;
            if (run > last - x) return false;
            memset(lengths + x, 0, run);
            x += run;
        } else if (z == 19) {
            int run = static_cast<int>(Read(r, 1)) + 4;
            if (run > last - x || !DecodeSymbol(r, pretree, &z) || z > 16) return false;
            int value = lengths[x] - static_cast<int>(z);
            if (value < 0) value += 17;
            memset(lengths + x, value, run);
            x += run;
        } else {
            int value = lengths[x] - static_cast<int>(z);
            if (value < 0) value += 17;
            lengths[x++] = static_cast<uint8_t>(value);
        }
        if (Overrun(r)) return false;
    }
    return true;
}

bool ReadBlockHeader(LzxDecoder* d, BitReader* r) {
    d->blockType = static_cast<int>(Read(r, 3));
    uint32_t high = Read(r, 16);
    d->blockLength = high << 8 | Read(r, 8);
    d->blockRemaining = d->blockLength;
    if (d->blockLength == 0) return false;
    switch (d->blockType) {
        case LzxBlockAligned:
            for (int i = 0; i < LzxAlignedSymbols; ++i) d->alignedLengths[i] = static_cast<uint8_t>(Read(r, 3));
            if (!CabBuildDecodeTable(d->alignedLengths, LzxAlignedSymbols, 7, &d->alignedTable)) return false;
            // The rest is the verbatim header.
            [[fallthrough]];
        case LzxBlockVerbatim:
            if (!ReadLengths(r, d->mainLengths, 0, 256) || !ReadLengths(r, d->mainLengths, 256, d->mainSymbols) ||
                !CabBuildDecodeTable(d->mainLengths, d->mainSymbols, 16, &d->mainTable) ||
                !ReadLengths(r, d->lengthLengths, 0, LzxLengthSymbols) ||
                !CabBuildDecodeTable(d->lengthLengths, LzxLengthSymbols, 16, &d->lengthTable))
                return false;
            return !Overrun(r);
        case LzxBlockUncompressed: {
            size_t position = AlignedBytePosition(r);
            if (position + 12 > r->size) return false;
            for (int i = 0; i < 3; ++i) d->repeated[i] = ArcGet32(r->data + position + 4 * i);
            Start(r, r->data, r->size, position + 12);
            return true;
        }
        default: return false;
    }
}

bool DecodeCompressed(LzxDecoder* d, BitReader* r, uint32_t runEnd) {
    uint8_t* window = d->window.data();
    uint32_t mask = d->windowSize - 1;
    uint32_t pos = d->windowPosition;
    while (pos < runEnd) {
        uint32_t symbol;
        if (!DecodeSymbol(r, d->mainTable, &symbol)) return false;
        if (symbol < 256) {
            window[pos++] = static_cast<uint8_t>(symbol);
            continue;
        }
        symbol -= 256;
        uint32_t length = symbol & 7;
        if (length == LzxPrimaryLengths) {
            uint32_t footer;
            if (!DecodeSymbol(r, d->lengthTable, &footer)) return false;
            length += footer;
        }
        length += LzxMinMatch;
        uint32_t slot = symbol >> 3;
        uint32_t offset;
        if (slot > 2) {
            int extra = LzxExtraBits[slot];
            offset = LzxPositionBase[slot] - 2;
            if (d->blockType == LzxBlockAligned && extra >= 3) {
                offset += Read(r, extra - 3) << 3;
                uint32_t aligned;
                if (!DecodeSymbol(r, d->alignedTable, &aligned)) return false;
                offset += aligned;
            } else {
                offset += Read(r, extra);
            }
            d->repeated[2] = d->repeated[1];
            d->repeated[1] = d->repeated[0];
            d->repeated[0] = offset;
        } else {
            offset = d->repeated[slot];
            d->repeated[slot] = d->repeated[0];
            d->repeated[0] = offset;
        }
        // A match stays inside its block and frame and refers only to data
        // decoded before, within the window.
        uint64_t decoded = d->total + (pos - d->frameStart);
        if (length > runEnd - pos || offset == 0 || offset > decoded || offset >= d->windowSize) return false;
        uint32_t from = (pos - offset) & mask;
        for (uint32_t i = 0; i < length; ++i) window[pos + i] = window[(from + i) & mask];
        pos += length;
        if (Overrun(r)) return false;
    }
    d->windowPosition = pos;
    return !Overrun(r);
}

bool CopyUncompressed(LzxDecoder* d, BitReader* r, uint32_t runEnd) {
    uint32_t length = runEnd - d->windowPosition;
    if (r->position > r->size || length > r->size - r->position) return false;
    memcpy(d->window.data() + d->windowPosition, r->data + r->position, length);
    r->position += length;
    d->windowPosition = runEnd;
    return true;
}

// Undoes the encoder's translation of CALL targets in one frame of output.
void UndoTranslation(LzxDecoder* d, uint8_t* data, size_t size, uint64_t frameStart) {
    if (d->translationSize == 0 || d->frames >= 32768 || size <= 10) return;
    int32_t fileSize = static_cast<int32_t>(d->translationSize);
    int32_t current = static_cast<int32_t>(frameStart);
    uint8_t* end = data + size - 10;
    for (uint8_t* p = data; p < end;) {
        if (*p++ != 0xE8) {
            ++current;
            continue;
        }
        int32_t absolute = static_cast<int32_t>(ArcGet32(p));
        if (absolute >= -current && absolute < fileSize) {
            int32_t relative = absolute >= 0 ? absolute - current : absolute + fileSize;
            ArcPut32(p, static_cast<uint32_t>(relative));
        }
        p += 4;
        current += 5;
    }
}

}  // namespace

bool LzxStartDecoder(LzxDecoder* d, int windowBits) {
    int slots = LzxPositionSlots(windowBits);
    if (slots == 0) return false;
    *d = LzxDecoder();
    d->windowBits = windowBits;
    d->windowSize = 1u << windowBits;
    d->window.assign(d->windowSize, 0);
    d->mainSymbols = 256 + slots * 8;
    return true;
}

bool LzxDecodeFrame(LzxDecoder* d, const uint8_t* input, size_t inputSize, uint8_t* output, size_t outputSize) {
    if (outputSize == 0 || outputSize > LzxFrameSize || d->windowSize == 0) return false;
    BitReader r;
    Start(&r, input, inputSize, 0);
    if (d->padPending) {
        if (inputSize == 0) return false;
        Start(&r, input, inputSize, 1);
        d->padPending = false;
    }
    if (!d->headerRead) {
        if (Read(&r, 1)) {
            uint32_t high = Read(&r, 16);
            d->translationSize = high << 16 | Read(&r, 16);
        }
        d->headerRead = true;
    }
    // Frames are 32 KB and the window a multiple of that, so a frame never wraps.
    if (d->windowPosition >= d->windowSize) d->windowPosition = 0;
    uint32_t frameStart = d->windowPosition;
    d->frameStart = frameStart;
    uint32_t frameEnd = frameStart + static_cast<uint32_t>(outputSize);
    if (frameEnd > d->windowSize) return false;
    while (d->windowPosition < frameEnd) {
        if (d->blockRemaining == 0) {
            if (d->blockType == LzxBlockUncompressed) {
                // The pad byte after an odd uncompressed block, then bits again.
                size_t next = r.position + (d->blockLength & 1);
                if (next > inputSize) return false;
                Start(&r, input, inputSize, next);
            }
            if (!ReadBlockHeader(d, &r)) return false;
        }
        uint32_t run = frameEnd - d->windowPosition;
        if (run > d->blockRemaining) run = d->blockRemaining;
        uint32_t runEnd = d->windowPosition + run;
        bool ok = d->blockType == LzxBlockUncompressed ? CopyUncompressed(d, &r, runEnd)
                                                       : DecodeCompressed(d, &r, runEnd);
        if (!ok) return false;
        d->blockRemaining -= run;
    }
    if (d->blockType == LzxBlockUncompressed && d->blockRemaining == 0 && (d->blockLength & 1)) {
        // The pad byte is here, or the next frame begins with it.
        if (r.position < inputSize) r.position += 1;
        else d->padPending = true;
        d->blockType = 0;
    }
    memcpy(output, d->window.data() + frameStart, outputSize);
    UndoTranslation(d, output, outputSize, d->total);
    d->total += outputSize;
    d->frames += 1;
    return true;
}

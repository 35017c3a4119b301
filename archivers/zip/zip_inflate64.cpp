#include "archivers/zip/zip_inflate64.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr unsigned MaxCodeBits = 15;
constexpr unsigned FastBits = 10;  // Codes up to this length decode by one table look-up.
constexpr unsigned LiteralCodes = 288;
constexpr unsigned DistanceCodes = 32;
constexpr unsigned EndOfBlock = 256;

// The window holds the last 64 KB for matches plus what is not yet handed to
// the writer; output is flushed once 64 KB are pending, and one match adds at
// most 65538 bytes, so 256 KB never wrap onto bytes still needed.
constexpr size_t WindowSize = 1u << 18;
constexpr size_t WindowMask = WindowSize - 1;
constexpr size_t FlushThreshold = 1u << 16;
constexpr uint64_t MaxDistance = 65536;

const uint16_t LengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 3};
const uint8_t LengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16};
const uint32_t DistanceBase[32] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
                                   49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
                                   2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
const uint8_t DistanceExtra[32] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,  6,
                                   7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
const uint8_t CodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// A canonical Huffman code: a look-up table for short codes, and the counts and
// symbols in code order for the rare long ones.
struct HuffmanCode {
    uint16_t fast[1u << FastBits];  // symbol << 4 | length; 0 = not a short code.
    uint16_t count[MaxCodeBits + 1];
    uint16_t symbols[LiteralCodes];
};

unsigned Reverse(unsigned code, unsigned length) {
    unsigned reversed = 0;
    for (unsigned i = 0; i < length; ++i) {
        reversed = (reversed << 1) | (code & 1);
        code >>= 1;
    }
    return reversed;
}

// False when the lengths describe more codes than fit (over-subscribed). An
// incomplete code is accepted; its unused bit patterns fail when met.
bool BuildCode(const uint8_t* lengths, unsigned n, HuffmanCode* code) {
    memset(code->count, 0, sizeof code->count);
    memset(code->fast, 0, sizeof code->fast);
    for (unsigned i = 0; i < n; ++i) ++code->count[lengths[i]];
    code->count[0] = 0;
    int left = 1;
    for (unsigned length = 1; length <= MaxCodeBits; ++length) {
        left = (left << 1) - code->count[length];
        if (left < 0) return false;
    }
    // Canonical codes: within one length, symbols take increasing values; the
    // first code of each length follows the last of the one before, shifted.
    uint16_t offset[MaxCodeBits + 2];
    unsigned next[MaxCodeBits + 1];
    offset[1] = 0;
    unsigned value = 0;
    for (unsigned length = 1; length <= MaxCodeBits; ++length) {
        offset[length + 1] = static_cast<uint16_t>(offset[length] + code->count[length]);
        next[length] = value;
        value = (value + code->count[length]) << 1;
    }
    for (unsigned symbol = 0; symbol < n; ++symbol) {
        unsigned length = lengths[symbol];
        if (length == 0) continue;
        code->symbols[offset[length]++] = static_cast<uint16_t>(symbol);
        unsigned bits = next[length]++;
        if (length > FastBits) continue;
        uint16_t entry = static_cast<uint16_t>((symbol << 4) | length);
        for (unsigned i = Reverse(bits, length); i < (1u << FastBits); i += 1u << length) code->fast[i] = entry;
    }
    return true;
}

struct Decoder {
    Inflate64Read read;
    void* readContext;
    Inflate64Write write;
    void* writeContext;
    const char* problem = nullptr;
    Inflate64Result failure = Inflate64Result::Damaged;

    uint8_t input[16384];
    size_t inputPosition = 0;
    size_t inputEnd = 0;
    bool inputDone = false;
    uint64_t bits = 0;      // Unconsumed bits, the next one lowest.
    unsigned bitCount = 0;  // Bits held in `bits`, padding included.
    unsigned padding = 0;   // Zero bits added at the top after the input ended.

    uint8_t window[WindowSize];
    uint64_t produced = 0;  // Bytes decoded so far.
    uint64_t flushed = 0;   // Bytes handed to the writer so far.

    HuffmanCode literals;
    HuffmanCode distances;
};

// Tops the bit buffer up to at least 57 bits; past the end of the input it adds
// zero padding, which Consume refuses to take as data.
void Refill(Decoder* d) {
    while (d->bitCount <= 56) {
        if (d->inputPosition == d->inputEnd && !d->inputDone) {
            d->inputEnd = d->read(d->readContext, d->input, sizeof d->input);
            d->inputPosition = 0;
            if (d->inputEnd == 0) d->inputDone = true;
        }
        if (d->inputPosition < d->inputEnd) {
            d->bits |= static_cast<uint64_t>(d->input[d->inputPosition++]) << d->bitCount;
        } else {
            d->padding += 8;
        }
        d->bitCount += 8;
    }
}

bool Consume(Decoder* d, unsigned n) {
    if (n > d->bitCount - d->padding) {
        d->problem = "compressed data ends early";
        d->failure = Inflate64Result::Truncated;
        return false;
    }
    d->bits >>= n;
    d->bitCount -= n;
    return true;
}

// Reads n bits (n <= 32), the first one lowest.
bool GetBits(Decoder* d, unsigned n, uint32_t* value) {
    Refill(d);
    *value = static_cast<uint32_t>(d->bits & ((static_cast<uint64_t>(1) << n) - 1));
    return Consume(d, n);
}

bool Decode(Decoder* d, const HuffmanCode& code, unsigned* symbol) {
    Refill(d);
    uint16_t entry = code.fast[d->bits & ((1u << FastBits) - 1)];
    if (entry != 0) {
        *symbol = entry >> 4;
        return Consume(d, entry & 15);
    }
    // A long code: walk the canonical code one bit at a time.
    int value = 0, first = 0, index = 0;
    for (unsigned length = 1; length <= MaxCodeBits; ++length) {
        value |= static_cast<int>((d->bits >> (length - 1)) & 1);
        int count = code.count[length];
        if (value - first < count) {
            *symbol = code.symbols[index + value - first];
            return Consume(d, length);
        }
        index += count;
        first = (first + count) << 1;
        value <<= 1;
    }
    d->problem = "invalid Huffman code";
    return false;
}

bool Flush(Decoder* d) {
    while (d->flushed < d->produced) {
        size_t start = static_cast<size_t>(d->flushed & WindowMask);
        size_t length = static_cast<size_t>(d->produced - d->flushed);
        if (length > WindowSize - start) length = WindowSize - start;
        if (!d->write(d->writeContext, d->window + start, length)) {
            d->problem = "output refused";
            d->failure = Inflate64Result::WriteStopped;
            return false;
        }
        d->flushed += length;
    }
    return true;
}

bool FlushIfFull(Decoder* d) { return d->produced - d->flushed < FlushThreshold || Flush(d); }

void PutByte(Decoder* d, uint8_t byte) {
    d->window[d->produced & WindowMask] = byte;
    ++d->produced;
}

bool StoredBlock(Decoder* d) {
    // The rest of the current byte is skipped; LEN and NLEN follow.
    Refill(d);
    if (!Consume(d, (d->bitCount - d->padding) & 7)) return false;
    uint32_t length = 0, complement = 0;
    if (!GetBits(d, 16, &length) || !GetBits(d, 16, &complement)) return false;
    if ((length ^ 0xFFFF) != complement) {
        d->problem = "stored block length damaged";
        return false;
    }
    while (length > 0) {
        if (!FlushIfFull(d)) return false;
        uint32_t byte = 0;
        if (!GetBits(d, 8, &byte)) return false;
        PutByte(d, static_cast<uint8_t>(byte));
        --length;
    }
    return true;
}

bool FixedCodes(Decoder* d) {
    uint8_t lengths[LiteralCodes + DistanceCodes];
    memset(lengths, 8, 144);
    memset(lengths + 144, 9, 112);
    memset(lengths + 256, 7, 24);
    memset(lengths + 280, 8, 8);
    memset(lengths + LiteralCodes, 5, DistanceCodes);
    return BuildCode(lengths, LiteralCodes, &d->literals) &&
           BuildCode(lengths + LiteralCodes, DistanceCodes, &d->distances);
}

bool DynamicCodes(Decoder* d) {
    uint32_t literalCount = 0, distanceCount = 0, lengthCount = 0;
    if (!GetBits(d, 5, &literalCount) || !GetBits(d, 5, &distanceCount) || !GetBits(d, 4, &lengthCount))
        return false;
    literalCount += 257;
    distanceCount += 1;
    lengthCount += 4;
    if (literalCount > 286) {
        d->problem = "too many length codes";
        return false;
    }
    uint8_t codeLengths[19] = {};
    for (uint32_t i = 0; i < lengthCount; ++i) {
        uint32_t value = 0;
        if (!GetBits(d, 3, &value)) return false;
        codeLengths[CodeLengthOrder[i]] = static_cast<uint8_t>(value);
    }
    HuffmanCode& lengthCode = d->distances;  // Free until the distance code is built.
    if (!BuildCode(codeLengths, 19, &lengthCode)) {
        d->problem = "code length code damaged";
        return false;
    }
    uint8_t lengths[LiteralCodes + DistanceCodes] = {};
    uint32_t total = literalCount + distanceCount;
    for (uint32_t i = 0; i < total;) {
        unsigned symbol = 0;
        if (!Decode(d, lengthCode, &symbol)) return false;
        if (symbol < 16) {
            lengths[i++] = static_cast<uint8_t>(symbol);
            continue;
        }
        uint8_t repeated = 0;
        uint32_t times = 0;
        if (symbol == 16) {
            if (i == 0) {
                d->problem = "repeat with no previous length";
                return false;
            }
            repeated = lengths[i - 1];
            if (!GetBits(d, 2, &times)) return false;
            times += 3;
        } else if (symbol == 17) {
            if (!GetBits(d, 3, &times)) return false;
            times += 3;
        } else {
            if (!GetBits(d, 7, &times)) return false;
            times += 11;
        }
        if (times > total - i) {
            d->problem = "code lengths run past their count";
            return false;
        }
        while (times-- > 0) lengths[i++] = repeated;
    }
    if (lengths[EndOfBlock] == 0) {
        d->problem = "no end-of-block code";
        return false;
    }
    if (!BuildCode(lengths, literalCount, &d->literals) ||
        !BuildCode(lengths + literalCount, distanceCount, &d->distances)) {
        d->problem = "Huffman code over-subscribed";
        return false;
    }
    return true;
}

bool CompressedBlock(Decoder* d) {
    for (;;) {
        if (!FlushIfFull(d)) return false;
        unsigned symbol = 0;
        if (!Decode(d, d->literals, &symbol)) return false;
        if (symbol < 256) {
            PutByte(d, static_cast<uint8_t>(symbol));
            continue;
        }
        if (symbol == EndOfBlock) return true;
        symbol -= 257;
        if (symbol >= 29) {
            d->problem = "invalid length code";
            return false;
        }
        uint32_t extra = 0;
        if (!GetBits(d, LengthExtra[symbol], &extra)) return false;
        uint32_t length = LengthBase[symbol] + extra;
        unsigned distanceSymbol = 0;
        if (!Decode(d, d->distances, &distanceSymbol)) return false;
        if (!GetBits(d, DistanceExtra[distanceSymbol], &extra)) return false;
        uint64_t distance = DistanceBase[distanceSymbol] + extra;
        if (distance > d->produced || distance > MaxDistance) {
            d->problem = "distance too far back";
            return false;
        }
        uint64_t from = d->produced - distance;
        for (uint32_t i = 0; i < length; ++i) PutByte(d, d->window[(from + i) & WindowMask]);
    }
}

}  // namespace

Inflate64Result Inflate64(Inflate64Read read, void* readContext, Inflate64Write write, void* writeContext,
                          const char** problem) {
    std::unique_ptr<Decoder> decoder(new (std::nothrow) Decoder);
    if (!decoder) {
        if (problem) *problem = "out of memory";
        return Inflate64Result::OutOfMemory;
    }
    Decoder* d = decoder.get();
    d->read = read;
    d->readContext = readContext;
    d->write = write;
    d->writeContext = writeContext;
    bool ok = true, last = false;
    while (ok && !last) {
        uint32_t header = 0;
        ok = GetBits(d, 3, &header);
        if (!ok) break;
        last = (header & 1) != 0;
        switch (header >> 1) {
        case 0: ok = StoredBlock(d); break;
        case 1: ok = FixedCodes(d) && CompressedBlock(d); break;
        case 2: ok = DynamicCodes(d) && CompressedBlock(d); break;
        default:
            d->problem = "invalid block type";
            ok = false;
            break;
        }
    }
    if (ok) ok = Flush(d);
    if (problem) *problem = d->problem;
    return ok ? Inflate64Result::Ok : d->failure;
}

// The LZX encoder: a hash-chain match finder with one step of lazy matching
// over the window, one verbatim or aligned-offset block per frame (its trees
// sent as differences to the previous block's), or an uncompressed block when
// the frame does not compress. Matches never cross the end of a frame, as the
// decoders require.
#include <algorithm>
#include <cstring>

#include "archivers/common/binary_file.h"
#include "archivers/common/match_length.h"
#include "archivers/cab/cab_lzx.h"

namespace {

// Hash buckets per window: about two positions per bucket in a full window,
// so that chains over data without repeats stay short.
int HashBitsFor(int windowBits) { return windowBits - 1; }
constexpr size_t LazyLength = 32;   // A match this long is taken at once.
constexpr size_t NiceLength = 128;  // A match this long ends the search.
constexpr uint64_t FarThree = 16384; // A three-byte match further back is not used.

struct Token {
    uint16_t main;
    uint16_t footer;      // Length footer, or 0xFFFF.
    uint8_t extraBits;
    uint32_t extraValue;
};

struct BitWriter {
    std::vector<uint8_t>* out;
    uint64_t buffer = 0;
    int count = 0;
};

void Put(BitWriter* w, uint32_t value, int n) {
    while (n > 0) {
        int k = n > 16 ? 16 : n;
        uint32_t bits = (value >> (n - k)) & ((1u << k) - 1);
        w->buffer = (w->buffer << k) | bits;
        w->count += k;
        n -= k;
        while (w->count >= 16) {
            uint16_t word = static_cast<uint16_t>(w->buffer >> (w->count - 16));
            w->out->push_back(static_cast<uint8_t>(word));
            w->out->push_back(static_cast<uint8_t>(word >> 8));
            w->count -= 16;
        }
    }
}

void Align16(BitWriter* w) {
    if (w->count > 0) Put(w, 0, 16 - w->count);
}

uint32_t Hash3(const uint8_t* p, int bits) {
    uint32_t v = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
    return (v * 2654435761u) >> (32 - bits);
}

struct Parser {
    LzxEncoder* e;
    size_t end;  // Buffer index where the frame ends.
    std::vector<Token>* tokens;
    uint32_t* mainFrequencies;
    uint32_t* lengthFrequencies;

    uint64_t StreamPosition(size_t index) const { return e->bufferStart + index; }

    void Insert(size_t index) {
        if (index + 3 > end) return;
        uint32_t h = Hash3(e->buffer.data() + index, e->hashBits);
        uint64_t position = StreamPosition(index);
        e->chain[position & (e->windowSize - 1)] = e->head[h];
        e->head[h] = static_cast<uint32_t>(position + 1);
    }

    // The longest match at `index` (entering it into the chains); 0 for none.
    size_t Find(size_t index, uint32_t* distance) {
        size_t limit = std::min<size_t>(LzxMaxMatch, end - index);
        uint64_t position = StreamPosition(index);
        const uint8_t* here = e->buffer.data() + index;
        size_t best = 0;
        uint32_t maxDistance = e->windowSize - 3;
        uint32_t r0 = e->repeated[0];
        if (limit >= 3 && r0 <= index && r0 <= maxDistance) {
            best = ArcMatchLength(here, here - r0, limit);
            *distance = r0;
            if (best < 3) best = 0;
        }
        if (index + 3 > end) return best;
        uint32_t h = Hash3(here, e->hashBits);
        uint32_t candidate = e->head[h];
        Insert(index);
        int budget = e->maxChain;
        for (int tries = 0; candidate != 0 && tries < budget && best < NiceLength; ++tries) {
            uint64_t from = candidate - 1;
            if (from >= position || from < e->bufferStart || position - from > maxDistance) break;
            size_t fromIndex = static_cast<size_t>(from - e->bufferStart);
            const uint8_t* there = e->buffer.data() + fromIndex;
            if (there[best] == here[best]) {
                size_t length = ArcMatchLength(here, there, limit);
                // Three bytes far back cost more than three literals.
                if (length == 3 && position - from > FarThree) length = 0;
                if (length > best) {
                    best = length;
                    *distance = static_cast<uint32_t>(position - from);
                    // A good match shortens the search for a better one.
                    if (best >= LazyLength) budget = std::min(budget, tries + 4);
                }
            }
            uint32_t next = e->chain[from & (e->windowSize - 1)];
            if (next == 0 || next - 1 >= from) break;  // The slot was reused by a newer position.
            candidate = next;
        }
        return best >= 3 ? best : 0;
    }

    void Literal(uint8_t byte) {
        tokens->push_back({byte, 0xFFFF, 0, 0});
        mainFrequencies[byte]++;
    }

    void Match(size_t length, uint32_t distance) {
        uint32_t* r = e->repeated;
        uint32_t slot;
        Token token = {0, 0xFFFF, 0, 0};
        if (distance == r[0]) {
            slot = 0;
        } else if (distance == r[1]) {
            slot = 1;
            std::swap(r[0], r[1]);
        } else if (distance == r[2]) {
            slot = 2;
            std::swap(r[0], r[2]);
        } else {
            uint32_t formatted = distance + 2;
            slot = 3;
            while (slot + 1 < static_cast<uint32_t>(e->positionSlots) && LzxPositionBase[slot + 1] <= formatted) ++slot;
            token.extraBits = LzxExtraBits[slot];
            token.extraValue = formatted - LzxPositionBase[slot];
            r[2] = r[1];
            r[1] = r[0];
            r[0] = distance;
        }
        uint32_t header = static_cast<uint32_t>(length - LzxMinMatch);
        if (header >= LzxPrimaryLengths) {
            token.footer = static_cast<uint16_t>(header - LzxPrimaryLengths);
            lengthFrequencies[token.footer]++;
            header = LzxPrimaryLengths;
        }
        token.main = static_cast<uint16_t>(256 + slot * 8 + header);
        mainFrequencies[token.main]++;
        tokens->push_back(token);
    }

    void Run(size_t start) {
        size_t index = start;
        bool pending = false;
        size_t pendingLength = 0;
        uint32_t pendingDistance = 0;
        size_t misses = 0;  // Literals in a row: data that does not repeat is searched less often.
        while (index < end) {
            uint32_t distance = 0;
            if (!pending && misses > 256 && (misses & 7) != 0) {
                Insert(index);
                Literal(e->buffer[index]);
                ++misses;
                ++index;
                continue;
            }
            size_t length = Find(index, &distance);
            misses = length > 0 || pending ? 0 : misses + 1;
            if (pending) {
                if (length > pendingLength) {
                    Literal(e->buffer[index - 1]);
                    pendingLength = length;
                    pendingDistance = distance;
                } else {
                    Match(pendingLength, pendingDistance);
                    size_t matchEnd = index - 1 + pendingLength;
                    for (size_t i = index + 1; i < matchEnd; ++i) Insert(i);
                    index = matchEnd;
                    pending = false;
                    continue;
                }
            } else if (length >= LazyLength) {
                Match(length, distance);
                for (size_t i = index + 1; i < index + length; ++i) Insert(i);
                index += length;
                continue;
            } else if (length > 0) {
                pending = true;
                pendingLength = length;
                pendingDistance = distance;
            } else {
                Literal(e->buffer[index]);
            }
            ++index;
        }
        if (pending) Match(pendingLength, pendingDistance);
    }
};

// Tree lengths [first, last) as differences to `previous`, through a pretree.
void WriteLengths(BitWriter* w, const uint8_t* lengths, const uint8_t* previous, int first, int last) {
    struct Code {
        uint8_t symbol, bits;
        uint8_t value;
    };
    std::vector<Code> codes;
    for (int x = first; x < last;) {
        if (lengths[x] == 0) {
            int run = 0;
            while (x + run < last && lengths[x + run] == 0) ++run;
            if (run >= 20) {
                int take = std::min(run, 51);
                codes.push_back({18, 5, static_cast<uint8_t>(take - 20)});
                x += take;
                continue;
            }
            if (run >= 4) {
                int take = std::min(run, 19);
                codes.push_back({17, 4, static_cast<uint8_t>(take - 4)});
                x += take;
                continue;
            }
        }
        codes.push_back({static_cast<uint8_t>((previous[x] - lengths[x] + 17) % 17), 0, 0});
        ++x;
    }
    uint32_t frequencies[LzxPretreeSymbols] = {};
    for (const Code& code : codes) frequencies[code.symbol]++;
    uint8_t pretree[LzxPretreeSymbols];
    uint16_t pretreeCodes[LzxPretreeSymbols];
    CabBuildCodeLengths(frequencies, LzxPretreeSymbols, 15, pretree);
    CabBuildCodes(pretree, LzxPretreeSymbols, pretreeCodes);
    for (int i = 0; i < LzxPretreeSymbols; ++i) Put(w, pretree[i], 4);
    for (const Code& code : codes) {
        Put(w, pretreeCodes[code.symbol], pretree[code.symbol]);
        if (code.bits) Put(w, code.value, code.bits);
    }
}

void WriteUncompressed(LzxEncoder* e, const uint8_t* input, size_t size, const uint32_t* repeated,
                       std::vector<uint8_t>* output) {
    output->clear();
    BitWriter w{output};
    if (!e->headerWritten) Put(&w, 0, 1);
    Put(&w, LzxBlockUncompressed, 3);
    Put(&w, static_cast<uint32_t>(size >> 8), 16);
    Put(&w, static_cast<uint32_t>(size & 0xFF), 8);
    // 1 to 16 bits of padding up to the next 16-bit boundary.
    Put(&w, 0, 16 - w.count);
    uint8_t values[12];
    for (int i = 0; i < 3; ++i) ArcPut32(values + 4 * i, repeated[i]);
    output->insert(output->end(), values, values + 12);
    output->insert(output->end(), input, input + size);
    if (size & 1) output->push_back(0);
}

}  // namespace

bool LzxStartEncoder(LzxEncoder* e, int windowBits) {
    int slots = LzxPositionSlots(windowBits);
    if (slots == 0) return false;
    int maxChain = e->maxChain > 0 ? e->maxChain : 32;
    *e = LzxEncoder();
    e->maxChain = maxChain;
    e->windowBits = windowBits;
    e->windowSize = 1u << windowBits;
    e->positionSlots = slots;
    // Room for two windows: the history moves down once per window of input.
    e->buffer.assign(2 * static_cast<size_t>(e->windowSize) + 2 * LzxFrameSize, 0);
    e->hashBits = HashBitsFor(windowBits);
    e->head.assign(size_t(1) << e->hashBits, 0);
    e->chain.assign(e->windowSize, 0);
    return true;
}

void LzxEncodeFrame(LzxEncoder* e, const uint8_t* input, size_t size, std::vector<uint8_t>* output) {
    if (e->bufferUsed + size > e->buffer.size()) {
        size_t keep = std::min<size_t>(e->windowSize, e->bufferUsed);
        memmove(e->buffer.data(), e->buffer.data() + e->bufferUsed - keep, keep);
        e->bufferStart += e->bufferUsed - keep;
        e->bufferUsed = keep;
    }
    size_t start = e->bufferUsed;
    memcpy(e->buffer.data() + start, input, size);
    e->bufferUsed += size;

    uint32_t savedRepeated[3] = {e->repeated[0], e->repeated[1], e->repeated[2]};
    int mainSymbols = 256 + e->positionSlots * 8;
    std::vector<Token> tokens;
    tokens.reserve(size);
    uint32_t mainFrequencies[LzxMaxMainSymbols] = {};
    uint32_t lengthFrequencies[LzxLengthSymbols] = {};
    Parser parser{e, e->bufferUsed, &tokens, mainFrequencies, lengthFrequencies};
    parser.Run(start);
    e->total += size;

    uint8_t mainLengths[LzxMaxMainSymbols] = {};
    uint8_t lengthLengths[LzxLengthSymbols] = {};
    uint16_t mainCodes[LzxMaxMainSymbols], lengthCodes[LzxLengthSymbols];
    CabBuildCodeLengths(mainFrequencies, mainSymbols, 16, mainLengths);
    CabBuildCodeLengths(lengthFrequencies, LzxLengthSymbols, 16, lengthLengths);
    CabBuildCodes(mainLengths, mainSymbols, mainCodes);
    CabBuildCodes(lengthLengths, LzxLengthSymbols, lengthCodes);

    // Aligned-offset blocks send the low three bits of long positions through
    // a code of their own; taken when that is shorter than sending them plain.
    uint32_t alignedFrequencies[LzxAlignedSymbols] = {};
    for (const Token& token : tokens)
        if (token.extraBits >= 3) alignedFrequencies[token.extraValue & 7]++;
    uint8_t alignedLengths[LzxAlignedSymbols];
    uint16_t alignedCodes[LzxAlignedSymbols];
    CabBuildCodeLengths(alignedFrequencies, LzxAlignedSymbols, 7, alignedLengths);
    CabBuildCodes(alignedLengths, LzxAlignedSymbols, alignedCodes);
    uint64_t plainBits = 0, alignedBits = 3 * LzxAlignedSymbols;
    for (int i = 0; i < LzxAlignedSymbols; ++i) {
        plainBits += 3ull * alignedFrequencies[i];
        alignedBits += static_cast<uint64_t>(alignedLengths[i]) * alignedFrequencies[i];
    }
    bool aligned = alignedBits < plainBits;

    output->clear();
    BitWriter w{output};
    if (!e->headerWritten) Put(&w, 0, 1);  // No CALL translation.
    Put(&w, aligned ? LzxBlockAligned : LzxBlockVerbatim, 3);
    Put(&w, static_cast<uint32_t>(size >> 8), 16);
    Put(&w, static_cast<uint32_t>(size & 0xFF), 8);
    if (aligned)
        for (int i = 0; i < LzxAlignedSymbols; ++i) Put(&w, alignedLengths[i], 3);
    WriteLengths(&w, mainLengths, e->mainLengths, 0, 256);
    WriteLengths(&w, mainLengths, e->mainLengths, 256, mainSymbols);
    WriteLengths(&w, lengthLengths, e->lengthLengths, 0, LzxLengthSymbols);
    for (const Token& token : tokens) {
        Put(&w, mainCodes[token.main], mainLengths[token.main]);
        if (token.footer != 0xFFFF) Put(&w, lengthCodes[token.footer], lengthLengths[token.footer]);
        if (aligned && token.extraBits >= 3) {
            Put(&w, token.extraValue >> 3, token.extraBits - 3);
            Put(&w, alignedCodes[token.extraValue & 7], alignedLengths[token.extraValue & 7]);
        } else if (token.extraBits) {
            Put(&w, token.extraValue, token.extraBits);
        }
    }
    Align16(&w);

    size_t uncompressedBytes = 4 + 12 + size + (size & 1) + 2;
    if (output->size() > uncompressedBytes) {
        // The frame does not compress: sent as it is, and the decoder's state
        // (repeated offsets, previous trees) stays as before the frame.
        memcpy(e->repeated, savedRepeated, sizeof savedRepeated);
        WriteUncompressed(e, input, size, savedRepeated, output);
    } else {
        memcpy(e->mainLengths, mainLengths, sizeof mainLengths);
        memcpy(e->lengthLengths, lengthLengths, sizeof lengthLengths);
    }
    e->headerWritten = true;
}

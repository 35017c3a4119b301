// Encoder of -lh5- to -lh7-: the parse goes into blocks of codes, and each
// block is written with Huffman codes made for it.
#include <cstring>
#include <initializer_list>
#include <memory>

#include "archivers/lzh/lzh_bit_output.h"
#include "archivers/lzh/lzh_huffman_build.h"
#include "archivers/lzh/lzh_match_finder.h"
#include "archivers/lzh/lzh_methods.h"

namespace {

int PositionCode(uint32_t distanceMinus1) {
    return distanceMinus1 == 0 ? 0 : 32 - __builtin_clz(distanceMinus1);
}

// The codes of one block, and how its tables are written.
struct BlockPlan {
    size_t first;
    size_t end;
    int charsUsed;
    int onlyChar;
    uint8_t charLengths[kLzhCharCodes];
    uint16_t charCodes[kLzhCharCodes];
    int lengthsUsed;
    int onlyLength;
    uint8_t lengthLengths[kLzhLengthCodes];
    uint16_t lengthCodes[kLzhLengthCodes];
    int positionsUsed;
    int onlyPosition;
    uint8_t positionLengths[kLzhMaxPositionCodes];
    uint16_t positionCodes[kLzhMaxPositionCodes];
    // One more zero length than needed in the T or the P lengths: changes
    // nothing for a decoder, but moves where the stream ends (see Finish).
    bool padLengthCode;
    bool padPositionCode;
};

struct BitCounter {
    uint64_t bits = 0;
};
inline void Put(BitCounter* c, int n, uint32_t) { c->bits += static_cast<uint64_t>(n); }
inline void Put(LzhBitOutput* out, int n, uint32_t value) { LzhPutBits(out, n, value); }

int CountedLength(const uint8_t* lengths, int symbolCount) {
    int n = symbolCount;
    while (n > 0 && lengths[n - 1] == 0) n--;
    return n;
}

// The lengths of the T or the P code: 3 bits each, 7 and more as 7 followed
// by a run of 1 bits ended by a 0; for T, a 2-bit count of zero lengths
// follows the third length.
template <typename Out>
void WriteSmallLengths(Out* out, const uint8_t* lengths, int symbolCount, int countBits,
                       int zeroRunAfter, bool pad) {
    int n = CountedLength(lengths, symbolCount);
    if (pad) n++;
    Put(out, countBits, static_cast<uint32_t>(n));
    int i = 0;
    while (i < n) {
        int length = i < symbolCount ? lengths[i] : 0;
        i++;
        if (length <= 6) {
            Put(out, 3, static_cast<uint32_t>(length));
        } else {
            // length - 4 ones, then a zero: 111 and length - 7 more ones.
            Put(out, length - 3, ((1u << (length - 3)) - 1) & ~1u);
        }
        if (i == zeroRunAfter) {
            int zeros = 0;
            while (i < 6 && i < n && lengths[i] == 0) {
                i++;
                zeros++;
            }
            Put(out, 2, static_cast<uint32_t>(zeros));
        }
    }
}

// The T symbols that code the C lengths: 3 to 18 for lengths 1 to 16, 0 for
// one zero, 1 with 4 bits for 3 to 18 zeros, 2 with 9 bits for 20 and more.
template <typename Emit>
void WalkCharLengths(const uint8_t* lengths, Emit emit) {
    int n = CountedLength(lengths, kLzhCharCodes);
    int i = 0;
    while (i < n) {
        int length = lengths[i++];
        if (length != 0) {
            emit(length + 2, 0, 0);
            continue;
        }
        int zeros = 1;
        while (i < n && lengths[i] == 0) {
            i++;
            zeros++;
        }
        if (zeros <= 2) {
            for (int k = 0; k < zeros; k++) emit(0, 0, 0);
        } else if (zeros <= 18) {
            emit(1, 4, zeros - 3);
        } else if (zeros == 19) {
            emit(0, 0, 0);
            emit(1, 4, 15);
        } else {
            emit(2, kLzhCharCountBits, zeros - 20);
        }
    }
}

// Blocks are gathered in segments of codes: a segment joins the block when
// one set of tables for both costs less than a table each, so that blocks are
// long where the data stays alike and short where it changes.
const size_t kSegmentCodes = 4096;
const size_t kMaxBlockCodes = 0xFFFF;

struct Frequencies {
    uint32_t chars[kLzhCharCodes];
    uint32_t positions[kLzhMaxPositionCodes];
};

struct StaticEncoder {
    LzhStaticMethod method;
    LzhBitOutput out;
    LzhCodeCosts* costs;
    size_t count;      // codes buffered
    size_t blockEnd;   // [0, blockEnd) is the block so far, [blockEnd, count) the new segment
    Frequencies block;
    Frequencies segment;
    uint16_t symbols[kMaxBlockCodes + kSegmentCodes];
    uint16_t distances[kMaxBlockCodes + kSegmentCodes];   // distance - 1 of each match
    BlockPlan plans[2];
    BlockPlan estimate;

    bool Failed() const { return out.failed; }
    void Literal(uint8_t byte) {
        symbols[count++] = byte;
        segment.chars[byte]++;
        if (count - blockEnd == kSegmentCodes) EndSegment();
    }
    void Match(size_t length, size_t distance) {
        uint16_t symbol = static_cast<uint16_t>(length - kLzhMinMatch + 256);
        uint16_t d = static_cast<uint16_t>(distance - 1);
        symbols[count] = symbol;
        distances[count++] = d;
        segment.chars[symbol]++;
        segment.positions[PositionCode(d)]++;
        if (count - blockEnd == kSegmentCodes) EndSegment();
    }
    void Plan(BlockPlan* plan, size_t first, size_t end);
    void PlanCodes(BlockPlan* plan, const Frequencies& f);
    template <typename Out>
    void Emit(const BlockPlan& plan, Out* out);
    uint64_t CountBits(const BlockPlan& plan) {
        BitCounter counter;
        Emit(plan, &counter);
        return counter.bits;
    }
    uint64_t EstimateBits(const Frequencies& f);
    bool SegmentJoinsBlock();
    void EndSegment();
    void WriteBlock(size_t end);
    void WriteLast(size_t first);
    void UpdateCosts(const BlockPlan& plan);
    void Finish();
};

// The tables plus the codes, without the extra position bits (the same
// whichever way the codes are grouped into blocks).
uint64_t StaticEncoder::EstimateBits(const Frequencies& f) {
    PlanCodes(&estimate, f);
    estimate.first = estimate.end = 0;
    uint64_t bits = CountBits(estimate);
    for (int s = 0; s < kLzhCharCodes; s++) bits += uint64_t(f.chars[s]) * estimate.charLengths[s];
    for (int p = 0; p < method.positionCodes; p++)
        bits += uint64_t(f.positions[p]) * estimate.positionLengths[p];
    return bits;
}

bool StaticEncoder::SegmentJoinsBlock() {
    if (blockEnd == 0) return true;
    if (count > kMaxBlockCodes) return false;
    Frequencies joined;
    for (int s = 0; s < kLzhCharCodes; s++) joined.chars[s] = block.chars[s] + segment.chars[s];
    for (int p = 0; p < kLzhMaxPositionCodes; p++)
        joined.positions[p] = block.positions[p] + segment.positions[p];
    return EstimateBits(joined) <= EstimateBits(block) + EstimateBits(segment);
}

void StaticEncoder::EndSegment() {
    if (!SegmentJoinsBlock()) {
        WriteBlock(blockEnd);
        block = segment;
    } else {
        for (int s = 0; s < kLzhCharCodes; s++) block.chars[s] += segment.chars[s];
        for (int p = 0; p < kLzhMaxPositionCodes; p++) block.positions[p] += segment.positions[p];
    }
    blockEnd = count;
    memset(&segment, 0, sizeof segment);
}

// Writes the codes [0, end) as one block and moves the rest to the front.
void StaticEncoder::WriteBlock(size_t end) {
    Plan(&plans[0], 0, end);
    Emit(plans[0], &out);
    UpdateCosts(plans[0]);
    memmove(symbols, symbols + end, (count - end) * sizeof symbols[0]);
    memmove(distances, distances + end, (count - end) * sizeof distances[0]);
    count -= end;
}

// The parse of the next block estimates its codes from this block's.
void StaticEncoder::UpdateCosts(const BlockPlan& plan) {
    uint64_t literalBits = 0;
    uint64_t literals = 0;
    for (size_t i = plan.first; i < plan.end; i++) {
        if (symbols[i] < 256) {
            literalBits += plan.charLengths[symbols[i]];
            literals++;
        }
    }
    // Codes the block did not use would get a long code: about 12 bits.
    auto bits = [](int length) { return length ? length : 12; };
    if (plan.charsUsed >= 2 && literals > 0)
        costs->literal = static_cast<int>(literalBits * 16 / literals);
    for (int length = kLzhMinMatch; length <= kLzhMaxMatch; length++) {
        costs->length[length] =
            plan.charsUsed >= 2 ? bits(plan.charLengths[length - kLzhMinMatch + 256]) * 16 : 16;
    }
    for (int p = 0; p < method.positionCodes; p++) {
        int code = plan.positionsUsed >= 2 ? bits(plan.positionLengths[p]) : 1;
        costs->position[p] = (code + (p > 1 ? p - 1 : 0)) * 16;
    }
}

void StaticEncoder::Plan(BlockPlan* plan, size_t first, size_t end) {
    Frequencies f = {};
    for (size_t i = first; i < end; i++) {
        f.chars[symbols[i]]++;
        if (symbols[i] >= 256) f.positions[PositionCode(distances[i])]++;
    }
    PlanCodes(plan, f);
    plan->first = first;
    plan->end = end;
}

void StaticEncoder::PlanCodes(BlockPlan* plan, const Frequencies& f) {
    plan->padLengthCode = false;
    plan->padPositionCode = false;
    plan->charsUsed =
        LzhBuildCodeLengths(f.chars, kLzhCharCodes, plan->charLengths, &plan->onlyChar);
    LzhBuildCodes(plan->charLengths, kLzhCharCodes, plan->charCodes);
    plan->positionsUsed = LzhBuildCodeLengths(f.positions, method.positionCodes,
                                              plan->positionLengths, &plan->onlyPosition);
    LzhBuildCodes(plan->positionLengths, method.positionCodes, plan->positionCodes);
    uint32_t lengthFrequencies[kLzhLengthCodes] = {};
    if (plan->charsUsed >= 2)
        WalkCharLengths(plan->charLengths, [&](int symbol, int, int) { lengthFrequencies[symbol]++; });
    plan->lengthsUsed = LzhBuildCodeLengths(lengthFrequencies, kLzhLengthCodes,
                                            plan->lengthLengths, &plan->onlyLength);
    LzhBuildCodes(plan->lengthLengths, kLzhLengthCodes, plan->lengthCodes);
}

template <typename Out>
void StaticEncoder::Emit(const BlockPlan& plan, Out* o) {
    Put(o, 16, static_cast<uint32_t>(plan.end - plan.first));
    if (plan.charsUsed < 2) {
        // One symbol: an empty T code, then the C code as "0 lengths, symbol".
        Put(o, kLzhLengthCountBits, 0);
        Put(o, kLzhLengthCountBits, 0);
        Put(o, kLzhCharCountBits, 0);
        Put(o, kLzhCharCountBits, static_cast<uint32_t>(plan.onlyChar));
    } else {
        if (plan.lengthsUsed < 2) {
            Put(o, kLzhLengthCountBits, 0);
            Put(o, kLzhLengthCountBits, static_cast<uint32_t>(plan.onlyLength));
        } else {
            WriteSmallLengths(o, plan.lengthLengths, kLzhLengthCodes, kLzhLengthCountBits, 3,
                              plan.padLengthCode);
        }
        Put(o, kLzhCharCountBits,
            static_cast<uint32_t>(CountedLength(plan.charLengths, kLzhCharCodes)));
        WalkCharLengths(plan.charLengths, [&](int symbol, int extraBits, int extra) {
            Put(o, plan.lengthLengths[symbol], plan.lengthCodes[symbol]);
            if (extraBits) Put(o, extraBits, static_cast<uint32_t>(extra));
        });
    }
    if (plan.positionsUsed < 2) {
        Put(o, method.positionCountBits, 0);
        Put(o, method.positionCountBits, static_cast<uint32_t>(plan.onlyPosition));
    } else {
        WriteSmallLengths(o, plan.positionLengths, method.positionCodes, method.positionCountBits,
                          -1, plan.padPositionCode);
    }
    for (size_t i = plan.first; i < plan.end; i++) {
        unsigned symbol = symbols[i];
        Put(o, plan.charLengths[symbol], plan.charCodes[symbol]);
        if (symbol < 256) continue;
        uint32_t d = distances[i];
        int p = PositionCode(d);
        Put(o, plan.positionLengths[p], plan.positionCodes[p]);
        if (p > 1) Put(o, p - 1, d & ((1u << (p - 1)) - 1));
    }
}

void StaticEncoder::Finish() {
    if (count == 0) return;
    if (count > blockEnd && !SegmentJoinsBlock()) {
        WriteBlock(blockEnd);
    }
    WriteLast(0);
}

// Writes the codes [first, count) as the last block. lhasa loses the last
// code of a stream that ends exactly on a byte boundary after a code of zero
// bits, and 7-Zip refuses bytes after the last code, so the stream must not
// end on a byte boundary: when it would, the block is written with a padded
// table, or as two blocks, whichever moves the end.
void StaticEncoder::WriteLast(size_t first) {
    BlockPlan* last = &plans[0];
    Plan(last, first, count);
    const uint64_t pending = static_cast<uint64_t>(out.count);
    auto endsInsideAByte = [&](uint64_t bits) { return (pending + bits) % 8 != 0; };
    if (!endsInsideAByte(CountBits(*last))) {
        bool fixed = false;
        if (last->positionsUsed >= 2 &&
            CountedLength(last->positionLengths, method.positionCodes) < method.positionCodes) {
            last->padPositionCode = true;
            fixed = endsInsideAByte(CountBits(*last));
            if (!fixed) last->padPositionCode = false;
        }
        if (!fixed && last->charsUsed >= 2 && last->lengthsUsed >= 2 &&
            CountedLength(last->lengthLengths, kLzhLengthCodes) < kLzhLengthCodes) {
            last->padLengthCode = true;
            fixed = endsInsideAByte(CountBits(*last));
            if (!fixed) last->padLengthCode = false;
        }
        size_t n = count - first;
        for (size_t split : {n / 2, n - 1, size_t(1)}) {
            if (fixed || split == 0 || split >= n) continue;
            Plan(&plans[0], first, first + split);
            Plan(&plans[1], first + split, count);
            if (endsInsideAByte(CountBits(plans[0]) + CountBits(plans[1]))) {
                Emit(plans[0], &out);
                last = &plans[1];
                fixed = true;
            }
        }
        if (!fixed) Plan(last, first, count);
    }
    Emit(*last, &out);
    count = 0;
}

LzhMatchSettings SettingsFor(const LzhStaticMethod& method) {
    LzhMatchSettings s;
    s.dictionaryBits = method.dictionaryBits;
    s.maxMatch = kLzhMaxMatch;
    // Deeper chains gain little here: on records and tables they even find
    // long far matches that cost more than the short near ones they replace.
    s.maxChain = 128;
    s.goodLength = 16;
    s.niceLength = 128;
    s.lazyLength = 128;
    s.farLength3 = 4096;
    return s;
}

}  // namespace

LzhResult LzhEncodeStatic(const LzhStaticMethod& method, LzhReader input,
                          uint64_t originalSize, LzhWriter output, uint64_t* compressedSize,
                          uint16_t* crc) {
    std::unique_ptr<StaticEncoder> e(new StaticEncoder);
    e->method = method;
    e->count = 0;
    e->blockEnd = 0;
    memset(&e->block, 0, sizeof e->block);
    memset(&e->segment, 0, sizeof e->segment);
    LzhBitOutputStart(&e->out, output);
    std::unique_ptr<LzhMatchFinder> finder(new LzhMatchFinder);
    LzhMatchFinderStart(finder.get(), SettingsFor(method), input, originalSize, *crc);
    e->costs = &finder->costs;
    LzhResult result = LzhParse(finder.get(), e.get());
    if (result != LzhResult::Ok) return result;
    e->Finish();
    if (!LzhBitOutputFinish(&e->out)) return LzhResult::WriteError;
    *compressedSize = e->out.written;
    *crc = finder->crc;
    return LzhResult::Ok;
}

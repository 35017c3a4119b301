#pragma once
// The parse loop of lzh_match_finder.h: a template, so that each encoder's sink
// is called inline.
#include <cstring>

#include "archivers/common/match_length.h"

void LzhMatchFinderFill(LzhMatchFinder* f);

inline uint32_t LzhHash3(const uint8_t* p, int bits) {
    uint32_t v = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
    return (v * 2654435761u) >> (32 - bits);
}

inline uint32_t LzhHash4(const uint8_t* p, int bits) {
    uint32_t v;
    memcpy(&v, p, 4);
    return (v * 2654435761u) >> (32 - bits);
}

// Enters `pos` into its chain and the three-byte table; gives the previous
// head of the chain and sets *near3 to the previous position of the three
// bytes. Needs three bytes at pos; a fourth byte beyond the input only puts
// the position in a chain where no match is found.
inline int32_t LzhInsert(LzhMatchFinder* f, size_t pos, int32_t* near3) {
    const uint8_t* p = f->buffer.get() + pos;
    uint32_t h3 = LzhHash3(p, f->hash3Bits);
    *near3 = f->head3[h3];
    f->head3[h3] = static_cast<int32_t>(pos);
    uint32_t h = LzhHash4(p, f->hashBits);
    int32_t before = f->head[h];
    f->previous[pos & (f->dictionary - 1)] = before;
    f->head[h] = static_cast<int32_t>(pos);
    return before;
}


// What a match saves over literals, in 1/16 bits.
inline int LzhMatchGain(const LzhCodeCosts& c, size_t length, size_t distance) {
    int p = distance == 1 ? 0 : 32 - __builtin_clz(static_cast<uint32_t>(distance - 1));
    return static_cast<int>(length) * c.literal - c.length[length] - c.position[p];
}

// The longest match at `pos` longer than `atLeast`, from the three-byte
// candidate `near3` and the chain from `candidate`; 0 when there is none.
inline size_t LzhLongestMatch(LzhMatchFinder* f, size_t pos, int32_t near3, int32_t candidate,
                              size_t atLeast, size_t* distance) {
    size_t limit = f->filled - pos;
    if (limit > static_cast<size_t>(f->settings.maxMatch)) limit = f->settings.maxMatch;
    if (atLeast >= limit) return 0;
    int chain = f->settings.maxChain;
    if (atLeast >= static_cast<size_t>(f->settings.goodLength)) chain >>= 2;
    // Distances reach dictionary - 1: the slot of pos - dictionary is already
    // the one of pos itself.
    int64_t lowest = static_cast<int64_t>(pos) - static_cast<int64_t>(f->dictionary) + 1;
    if (lowest < 0) lowest = 0;
    const uint8_t* here = f->buffer.get() + pos;
    size_t best = atLeast;
    size_t bestDistance = 0;
    int bestGain = -1000;
    const size_t nice = static_cast<size_t>(f->settings.niceLength);
    if (atLeast < 3 && near3 >= lowest) {
        const uint8_t* there = f->buffer.get() + near3;
        if (there[0] == here[0] && there[1] == here[1] && there[2] == here[2]) {
            best = ArcMatchLength(here, there, limit);
            bestDistance = pos - static_cast<size_t>(near3);
            bestGain = LzhMatchGain(f->costs, best, bestDistance);
            if (best >= nice || best >= limit) chain = 0;
        }
    }
    while (candidate >= lowest && chain-- > 0) {
        const uint8_t* there = f->buffer.get() + candidate;
        if (there[best] == here[best] && there[0] == here[0] && there[1] == here[1]) {
            size_t length = ArcMatchLength(here, there, limit);
            size_t d = pos - static_cast<size_t>(candidate);
            int gain = LzhMatchGain(f->costs, length, d);
            // A longer match further back can cost more than it saves.
            if (length > best && gain > bestGain) {
                best = length;
                bestDistance = d;
                bestGain = gain;
                if (length >= nice || length >= limit) break;
            }
        }
        int32_t older = f->previous[static_cast<size_t>(candidate) & (f->dictionary - 1)];
        if (older >= candidate) break;
        candidate = older;
    }
    if (best == atLeast) return 0;
    if (best == 3 && bestDistance > f->settings.farLength3) return 0;
    *distance = bestDistance;
    return best;
}

template <typename Sink>
LzhResult LzhParse(LzhMatchFinder* f, Sink* sink) {
    const size_t kMin = 3;
    bool pending = false;     // the byte before pos is not yet coded
    size_t pendingLength = 0; // the match found there
    size_t pendingDistance = 0;
    for (;;) {
        LzhMatchFinderFill(f);
        if (f->failure != LzhResult::Ok) return f->failure;
        if (sink->Failed()) return LzhResult::WriteError;
        // Between refills, work through what the buffer holds beyond the lookahead.
        size_t stop = f->unread > 0 ? f->filled - static_cast<size_t>(f->settings.maxMatch) - 4
                                    : f->filled;
        if (f->pos >= f->filled) break;
        if (stop <= f->pos) stop = f->pos + 1;
        while (f->pos < stop) {
            size_t pos = f->pos;
            size_t length = 0;
            size_t distance = 0;
            if (f->filled - pos >= kMin) {
                int32_t near3;
                int32_t candidate = LzhInsert(f, pos, &near3);
                if (pendingLength < static_cast<size_t>(f->settings.lazyLength))
                    length = LzhLongestMatch(f, pos, near3, candidate,
                                             pendingLength > kMin - 1 ? pendingLength : kMin - 1,
                                             &distance);
            }
            if (pending && pendingLength >= kMin && length <= pendingLength) {
                // The match before pos stands; enter the rest of it into the chains.
                sink->Match(pendingLength, pendingDistance);
                size_t end = pos - 1 + pendingLength;
                size_t insertEnd = f->filled >= kMin ? f->filled - kMin + 1 : 0;
                int32_t unused;
                for (size_t p = pos + 1; p < end && p < insertEnd; p++) LzhInsert(f, p, &unused);
                f->pos = end;
                pending = false;
                pendingLength = 0;
            } else {
                if (pending) sink->Literal(f->buffer[pos - 1]);
                pending = true;
                pendingLength = length;
                pendingDistance = distance;
                f->pos = pos + 1;
            }
        }
    }
    if (pending) sink->Literal(f->buffer[f->pos - 1]);
    return LzhResult::Ok;
}

#pragma once
// The encoders' match finder and parser: the input passes through a buffer that
// keeps one dictionary of history; hash chains over four-byte prefixes find
// the longest earlier match, a table of the last position of each three-byte
// prefix the nearest three-byte one, and a one-step lazy evaluation prefers a
// longer match that starts one byte later.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "archivers/lzh/lzh_codec.h"

struct LzhMatchSettings {
    int dictionaryBits;
    int maxMatch;
    int maxChain;      // candidates tried per position
    int goodLength;    // a pending match this long makes the next search shorter
    int niceLength;    // a match this long ends the search
    int lazyLength;    // a pending match this long is taken without looking further
    size_t farLength3; // a three-byte match further back than this is not used
};

// Estimated cost of codes in 1/16 bits, which the encoder may update from
// the codes of its last block: a match that saves little against literals is
// not worth a far position.
struct LzhCodeCosts {
    int literal;                 // an average literal
    int length[257];             // the code of each match length (3 to 256)
    int position[18];            // each position code, with its extra bits
};

const int kLzhHash3Bits = 14;

struct LzhMatchFinder {
    LzhMatchSettings settings;
    LzhCodeCosts costs;
    size_t dictionary;
    size_t slide;        // the buffer moves by this much, a multiple of the dictionary
    size_t capacity;
    std::unique_ptr<uint8_t[]> buffer;
    std::unique_ptr<int32_t[]> head;       // newest position of each four-byte hash
    std::unique_ptr<int32_t[]> head3;      // newest position of each three-byte hash
    std::unique_ptr<int32_t[]> previous;  // by position modulo the dictionary
    size_t links;                          // entries of `previous`
    int hashBits;
    int hash3Bits;
    size_t pos;
    size_t filled;
    LzhReader reader;
    uint64_t unread;
    LzhResult failure;
    uint16_t crc;
};

void LzhMatchFinderStart(LzhMatchFinder* f, const LzhMatchSettings& settings, LzhReader reader,
                         uint64_t size, uint16_t crc);

// Runs the parse over the whole input, handing literals and matches to the sink:
// sink.Literal(byte) and sink.Match(length, distance). sink.Failed() is asked
// now and then and stops the parse. Gives the reader's failure, if any.
template <typename Sink>
LzhResult LzhParse(LzhMatchFinder* f, Sink* sink);

#include "archivers/lzh/lzh_match_finder_inl.h"

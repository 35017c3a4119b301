#pragma once
// The adaptive Huffman code of -lh1-: a tree of 314 leaves (256 literals and the
// match lengths 3 to 60) whose shape follows the running symbol counts. Nodes
// are kept in order of weight; the two children of a node are at son and son+1,
// and a leaf's son is its symbol plus kNodes. When the root's weight reaches
// kMaxWeight all counts are halved and the tree is rebuilt. Encoder and decoder
// must update it identically, bit for bit, so both use this one implementation.
#include <cstdint>

struct LzhAdaptiveTree {
    static const int kSymbols = 314;
    static const int kNodes = kSymbols * 2 - 1;
    static const int kRoot = kNodes - 1;
    static const unsigned kMaxWeight = 0x8000;

    unsigned weight[kNodes + 1];   // weight[kNodes] is a sentinel larger than any weight
    int parent[kNodes + kSymbols]; // parent of node i, and at kNodes + s the leaf of symbol s
    int son[kNodes];
};

void LzhAdaptiveTreeStart(LzhAdaptiveTree* t);
// Counts one occurrence of `symbol` and restores the order of the tree.
void LzhAdaptiveTreeUpdate(LzhAdaptiveTree* t, int symbol);

// The position code of -lh1-: the upper 6 bits of a 12-bit position in a fixed
// prefix code of 3 to 8 bits, the lower 6 bits as they are.
extern const uint8_t kLzhAdaptivePositionLengths[64];

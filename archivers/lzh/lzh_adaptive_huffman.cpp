#include "archivers/lzh/lzh_adaptive_huffman.h"

#include <cstring>

namespace {

void Rebuild(LzhAdaptiveTree* t) {
    const int kNodes = LzhAdaptiveTree::kNodes;
    const int kSymbols = LzhAdaptiveTree::kSymbols;
    // Gather the leaves at the front with their weights halved (rounded up).
    int j = 0;
    for (int i = 0; i < kNodes; i++) {
        if (t->son[i] >= kNodes) {
            t->weight[j] = (t->weight[i] + 1) / 2;
            t->son[j] = t->son[i];
            j++;
        }
    }
    // Join the two lightest free nodes in turn; each new node is inserted
    // after every node of no greater weight, which keeps the order.
    for (int i = 0, node = kSymbols; node < kNodes; i += 2, node++) {
        unsigned w = t->weight[i] + t->weight[i + 1];
        int k = node - 1;
        while (w < t->weight[k]) k--;
        k++;
        memmove(&t->weight[k + 1], &t->weight[k], (node - k) * sizeof t->weight[0]);
        t->weight[k] = w;
        memmove(&t->son[k + 1], &t->son[k], (node - k) * sizeof t->son[0]);
        t->son[k] = i;
    }
    for (int i = 0; i < kNodes; i++) {
        int k = t->son[i];
        if (k >= kNodes) {
            t->parent[k] = i;
        } else {
            t->parent[k] = i;
            t->parent[k + 1] = i;
        }
    }
}

}  // namespace

// One code of 3 bits, 3 of 4, 8 of 5, 12 of 6, 24 of 7 and 16 of 8 bits, in
// order of the upper position bits.
const uint8_t kLzhAdaptivePositionLengths[64] = {
    3, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};

void LzhAdaptiveTreeStart(LzhAdaptiveTree* t) {
    const int kNodes = LzhAdaptiveTree::kNodes;
    const int kSymbols = LzhAdaptiveTree::kSymbols;
    for (int i = 0; i < kSymbols; i++) {
        t->weight[i] = 1;
        t->son[i] = i + kNodes;
        t->parent[i + kNodes] = i;
    }
    for (int i = 0, j = kSymbols; j < kNodes; i += 2, j++) {
        t->weight[j] = t->weight[i] + t->weight[i + 1];
        t->son[j] = i;
        t->parent[i] = j;
        t->parent[i + 1] = j;
    }
    t->weight[kNodes] = 0xFFFF;
    t->parent[LzhAdaptiveTree::kRoot] = 0;
}

void LzhAdaptiveTreeUpdate(LzhAdaptiveTree* t, int symbol) {
    const int kNodes = LzhAdaptiveTree::kNodes;
    if (t->weight[LzhAdaptiveTree::kRoot] == LzhAdaptiveTree::kMaxWeight) Rebuild(t);
    int c = t->parent[symbol + kNodes];
    do {
        unsigned k = ++t->weight[c];
        // A node heavier than its right neighbour swaps with the last node of
        // the run it now exceeds.
        int l = c + 1;
        if (k > t->weight[l]) {
            while (k > t->weight[++l]) {
            }
            l--;
            t->weight[c] = t->weight[l];
            t->weight[l] = k;
            int i = t->son[c];
            t->parent[i] = l;
            if (i < kNodes) t->parent[i + 1] = l;
            int j = t->son[l];
            t->son[l] = i;
            t->parent[j] = c;
            if (j < kNodes) t->parent[j + 1] = c;
            t->son[c] = j;
            c = l;
        }
        c = t->parent[c];
    } while (c != 0);
}

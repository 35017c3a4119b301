#include "archivers/lzh/lzh_huffman_build.h"

#include <algorithm>

namespace {

const int kMaxSymbols = 512;

}  // namespace

int LzhBuildCodeLengths(const uint32_t* frequencies, int symbolCount, uint8_t* lengths,
                        int* onlySymbol) {
    // Used symbols sorted by rising frequency (ties by symbol).
    uint32_t keyed[kMaxSymbols];
    int used = 0;
    for (int s = 0; s < symbolCount; s++) {
        lengths[s] = 0;
        if (frequencies[s]) keyed[used++] = static_cast<uint32_t>(s);
    }
    *onlySymbol = used == 1 ? static_cast<int>(keyed[0]) : 0;
    if (used < 2) return used;
    std::sort(keyed, keyed + used, [frequencies](uint32_t a, uint32_t b) {
        return frequencies[a] != frequencies[b] ? frequencies[a] < frequencies[b] : a < b;
    });

    // Huffman's construction with two queues: the sorted leaves, and the
    // joined nodes, which come out in rising weight by themselves.
    uint64_t weight[2 * kMaxSymbols];
    int parent[2 * kMaxSymbols];
    for (int i = 0; i < used; i++) weight[i] = frequencies[keyed[i]];
    int leaf = 0;
    int joined = used;
    int nodes = used;
    auto takeLightest = [&]() {
        if (leaf < used && (joined >= nodes || weight[leaf] <= weight[joined])) return leaf++;
        return joined++;
    };
    while (nodes < 2 * used - 1) {
        int a = takeLightest();
        int b = takeLightest();
        weight[nodes] = weight[a] + weight[b];
        parent[a] = nodes;
        parent[b] = nodes;
        nodes++;
    }
    int depth[2 * kMaxSymbols];
    depth[nodes - 1] = 0;
    unsigned count[kMaxSymbols + 1] = {};
    for (int i = nodes - 2; i >= 0; i--) {
        depth[i] = depth[parent[i]] + 1;
        if (i < used) count[std::min(depth[i], kLzhMaxCodeLength)]++;
    }
    // Codes that were longer than 16 bits now are 16 bits long, which
    // over-subscribes the code space. Each step takes one 16-bit code away and
    // splits the longest shorter code in two, until the space fits exactly.
    uint32_t space = 0;
    for (int len = 1; len <= kLzhMaxCodeLength; len++)
        space += count[len] << (kLzhMaxCodeLength - len);
    while (space > (1u << kLzhMaxCodeLength)) {
        count[kLzhMaxCodeLength]--;
        for (int len = kLzhMaxCodeLength - 1; len > 0; len--) {
            if (count[len]) {
                count[len]--;
                count[len + 1] += 2;
                break;
            }
        }
        space--;
    }
    // The most frequent symbols get the shortest codes.
    int next = used - 1;
    for (int len = 1; len <= kLzhMaxCodeLength; len++) {
        for (unsigned k = 0; k < count[len]; k++) lengths[keyed[next--]] = static_cast<uint8_t>(len);
    }
    return used;
}

void LzhBuildCodes(const uint8_t* lengths, int symbolCount, uint16_t* codes) {
    unsigned count[kLzhMaxCodeLength + 1] = {};
    for (int s = 0; s < symbolCount; s++) count[lengths[s]]++;
    count[0] = 0;
    uint32_t next[kLzhMaxCodeLength + 1];
    uint32_t code = 0;
    for (int len = 1; len <= kLzhMaxCodeLength; len++) {
        next[len] = code;
        code = (code + count[len]) << 1;
    }
    for (int s = 0; s < symbolCount; s++) {
        codes[s] = lengths[s] ? static_cast<uint16_t>(next[lengths[s]]++) : 0;
    }
}

#include "archivers/cab/cab_huffman.h"

#include <algorithm>

namespace {

struct Node {
    uint64_t weight;
    int left, right;  // Children, or -1 for a leaf.
    int symbol;
};

// Depth of every leaf of a Huffman tree over the given weights (all nonzero).
void HuffmanDepths(const std::vector<uint64_t>& weights, std::vector<int>* depths) {
    size_t n = weights.size();
    std::vector<Node> nodes;
    nodes.reserve(2 * n);
    for (size_t i = 0; i < n; ++i) nodes.push_back({weights[i], -1, -1, static_cast<int>(i)});
    auto heavier = [&](int a, int b) { return nodes[a].weight > nodes[b].weight; };
    std::vector<int> heap;
    for (size_t i = 0; i < n; ++i) heap.push_back(static_cast<int>(i));
    std::make_heap(heap.begin(), heap.end(), heavier);
    while (heap.size() > 1) {
        std::pop_heap(heap.begin(), heap.end(), heavier);
        int a = heap.back();
        heap.pop_back();
        std::pop_heap(heap.begin(), heap.end(), heavier);
        int b = heap.back();
        heap.pop_back();
        nodes.push_back({nodes[a].weight + nodes[b].weight, a, b, -1});
        heap.push_back(static_cast<int>(nodes.size() - 1));
        std::push_heap(heap.begin(), heap.end(), heavier);
    }
    depths->assign(n, 0);
    std::vector<std::pair<int, int>> stack = {{heap[0], 0}};
    while (!stack.empty()) {
        auto [index, depth] = stack.back();
        stack.pop_back();
        if (nodes[index].left < 0) {
            (*depths)[nodes[index].symbol] = depth;
        } else {
            stack.push_back({nodes[index].left, depth + 1});
            stack.push_back({nodes[index].right, depth + 1});
        }
    }
}

}  // namespace

void CabBuildCodeLengths(const uint32_t* frequencies, size_t count, int maxLength, uint8_t* lengths) {
    std::fill(lengths, lengths + count, 0);
    std::vector<size_t> used;
    for (size_t i = 0; i < count; ++i)
        if (frequencies[i] != 0) used.push_back(i);
    // Two symbols at least, so that the code is complete with length 1.
    for (size_t i = 0; used.size() < 2 && i < count; ++i)
        if (frequencies[i] == 0) used.insert(std::upper_bound(used.begin(), used.end(), i), i);
    if (used.size() < 2) {
        if (used.size() == 1) lengths[used[0]] = 1;
        return;
    }
    std::vector<uint64_t> weights;
    for (size_t symbol : used) weights.push_back(frequencies[symbol] ? frequencies[symbol] : 1);
    std::vector<int> depths;
    for (;;) {
        HuffmanDepths(weights, &depths);
        if (*std::max_element(depths.begin(), depths.end()) <= maxLength) break;
        // Too deep: flatten the weights and build again.
        for (uint64_t& w : weights) w = (w >> 1) | 1;
    }
    for (size_t i = 0; i < used.size(); ++i) lengths[used[i]] = static_cast<uint8_t>(depths[i]);
}

void CabBuildCodes(const uint8_t* lengths, size_t count, uint16_t* codes) {
    unsigned lengthCount[17] = {};
    for (size_t i = 0; i < count; ++i) lengthCount[lengths[i]]++;
    lengthCount[0] = 0;
    unsigned next[18] = {};
    unsigned code = 0;
    for (int length = 1; length <= 16; ++length) {
        code = (code + lengthCount[length - 1]) << 1;
        next[length] = code;
    }
    for (size_t i = 0; i < count; ++i)
        codes[i] = lengths[i] ? static_cast<uint16_t>(next[lengths[i]]++) : 0;
}

bool CabBuildDecodeTable(const uint8_t* lengths, size_t count, int maxLength, CabDecodeTable* table) {
    int longest = 0;
    uint64_t space = 0;  // Code space used, in units of 2^-maxLength.
    for (size_t i = 0; i < count; ++i) {
        if (lengths[i] > maxLength) return false;
        if (lengths[i] == 0) continue;
        longest = std::max<int>(longest, lengths[i]);
        space += uint64_t(1) << (maxLength - lengths[i]);
    }
    if (space > (uint64_t(1) << maxLength)) return false;
    table->empty = longest == 0;
    table->bits = longest == 0 ? 1 : longest;
    table->entries.assign(size_t(1) << table->bits, 0);
    if (table->empty) return true;
    std::vector<uint16_t> codes(count);
    CabBuildCodes(lengths, count, codes.data());
    for (size_t i = 0; i < count; ++i) {
        int length = lengths[i];
        if (length == 0) continue;
        size_t first = static_cast<size_t>(codes[i]) << (table->bits - length);
        size_t span = size_t(1) << (table->bits - length);
        uint32_t entry = static_cast<uint32_t>(i) << 5 | static_cast<uint32_t>(length);
        std::fill(table->entries.begin() + first, table->entries.begin() + first + span, entry);
    }
    return true;
}

// Encoder of -lh1-: LZSS with a 4 KB dictionary and matches of up to 60 bytes,
// coded with the adaptive Huffman tree and the fixed position code.
#include <memory>

#include "archivers/lzh/lzh_adaptive_huffman.h"
#include "archivers/lzh/lzh_bit_output.h"
#include "archivers/lzh/lzh_huffman_build.h"
#include "archivers/lzh/lzh_match_finder.h"
#include "archivers/lzh/lzh_methods.h"

namespace {

const int kMaxMatch = 60;
const int kMatchBase = 256 - kLzhMinMatch;

struct AdaptiveEncoder {
    LzhBitOutput out;
    LzhAdaptiveTree tree;
    uint16_t positionCodes[64];

    bool Failed() const { return out.failed; }

    void Symbol(int symbol) {
        // The path from the leaf up to the root, the root's branch last; it is
        // written root first.
        uint64_t path = 0;
        int length = 0;
        int node = tree.parent[symbol + LzhAdaptiveTree::kNodes];
        do {
            path |= static_cast<uint64_t>(node & 1) << length;
            length++;
            node = tree.parent[node];
        } while (node != LzhAdaptiveTree::kRoot);
        if (length > 32) {
            LzhPutBits(&out, length - 32, static_cast<uint32_t>(path >> 32));
            length = 32;
        }
        LzhPutBits(&out, length, static_cast<uint32_t>(path));
        LzhAdaptiveTreeUpdate(&tree, symbol);
    }
    void Literal(uint8_t byte) { Symbol(byte); }
    void Match(size_t length, size_t distance) {
        Symbol(static_cast<int>(length) + kMatchBase);
        uint32_t position = static_cast<uint32_t>(distance - 1);
        uint32_t high = position >> 6;
        LzhPutBits(&out, kLzhAdaptivePositionLengths[high], positionCodes[high]);
        LzhPutBits(&out, 6, position & 63);
    }
};

}  // namespace

LzhResult LzhEncodeAdaptive(LzhReader input, uint64_t originalSize, LzhWriter output,
                            uint64_t* compressedSize, uint16_t* crc) {
    std::unique_ptr<AdaptiveEncoder> e(new AdaptiveEncoder);
    LzhBitOutputStart(&e->out, output);
    LzhAdaptiveTreeStart(&e->tree);
    LzhBuildCodes(kLzhAdaptivePositionLengths, 64, e->positionCodes);
    LzhMatchSettings settings;
    settings.dictionaryBits = 12;
    settings.maxMatch = kMaxMatch;
    settings.maxChain = 128;
    settings.goodLength = 16;
    settings.niceLength = kMaxMatch;
    settings.lazyLength = kMaxMatch;
    settings.farLength3 = 4096;
    std::unique_ptr<LzhMatchFinder> finder(new LzhMatchFinder);
    LzhMatchFinderStart(finder.get(), settings, input, originalSize, *crc);
    LzhResult result = LzhParse(finder.get(), e.get());
    if (result != LzhResult::Ok) return result;
    if (!LzhBitOutputFinish(&e->out)) return LzhResult::WriteError;
    *compressedSize = e->out.written;
    *crc = finder->crc;
    return LzhResult::Ok;
}

// Decoder of -lh1-: LZSS with a 4 KB dictionary, literals and match lengths in
// the adaptive Huffman code, positions in a fixed code.
#include <memory>

#include "archivers/lzh/lzh_adaptive_huffman.h"
#include "archivers/lzh/lzh_bit_input.h"
#include "archivers/lzh/lzh_huffman_decode.h"
#include "archivers/lzh/lzh_methods.h"
#include "archivers/lzh/lzh_output_window.h"

namespace {

const size_t kDictionary = 4096;
const int kMatchBase = 256 - kLzhMinMatch;  // symbol 256 is a match of 3 bytes

struct AdaptiveDecoder {
    LzhBitInput in;
    LzhOutputWindow window;
    LzhAdaptiveTree tree;
    LzhHuffmanDecoder positionCode;
};

}  // namespace

LzhResult LzhDecodeAdaptive(LzhReader input, uint64_t compressedSize, LzhWriter output,
                            uint64_t originalSize, uint16_t* crc) {
    std::unique_ptr<AdaptiveDecoder> d(new AdaptiveDecoder);
    LzhBitInput* in = &d->in;
    LzhOutputWindow* w = &d->window;
    LzhAdaptiveTree* tree = &d->tree;
    LzhBitInputStart(in, input, compressedSize);
    // The dictionary starts out as blanks, and encoders of this method do
    // refer to them when a file begins with blanks.
    LzhOutputWindowStart(w, kDictionary, output, kDictionary, ' ');
    w->crc = *crc;
    LzhAdaptiveTreeStart(tree);
    LzhBuildDecoder(&d->positionCode, kLzhAdaptivePositionLengths, 64, 8);

    uint64_t left = originalSize;
    while (left > 0) {
        if (in->failure != LzhResult::Ok) return in->failure;
        if (!LzhOutputWindowReserve(w)) return LzhResult::WriteError;
        LzhRefill(in);
        int node = tree->son[LzhAdaptiveTree::kRoot];
        while (node < LzhAdaptiveTree::kNodes) {
            if (in->count == 0) LzhRefill(in);
            node = tree->son[node + static_cast<int>(LzhGetBits(in, 1))];
        }
        int c = node - LzhAdaptiveTree::kNodes;
        LzhAdaptiveTreeUpdate(tree, c);
        if (c < 256) {
            w->data[w->pos++] = static_cast<uint8_t>(c);
            left--;
            continue;
        }
        LzhRefill(in);
        size_t length = static_cast<size_t>(c - kMatchBase);
        uint32_t high = LzhDecodeSymbol(&d->positionCode, in);
        size_t distance = (high << 6 | LzhGetBits(in, 6)) + 1;
        if (length > left) length = static_cast<size_t>(left);
        LzhCopyMatch(w, distance, length);
        left -= length;
    }
    if (!LzhOutputWindowFlush(w)) return LzhResult::WriteError;
    LzhResult result = LzhBitInputFinish(in);
    if (result != LzhResult::Ok) return result;
    *crc = w->crc;
    return LzhResult::Ok;
}

// Decoder of the static-Huffman methods -lh4- to -lh7-.
#include <cstring>
#include <memory>

#include "archivers/lzh/lzh_bit_input.h"
#include "archivers/lzh/lzh_huffman_decode.h"
#include "archivers/lzh/lzh_methods.h"
#include "archivers/lzh/lzh_output_window.h"

namespace {

struct StaticDecoder {
    LzhBitInput in;
    LzhOutputWindow window;
    LzhHuffmanDecoder lengthCode;   // T
    LzhHuffmanDecoder charCode;     // C
    LzhHuffmanDecoder positionCode; // P
    uint8_t lengths[kLzhCharCodes];
};

const int kCharPrimaryBits = 12;
const int kSmallPrimaryBits = 8;

// Reads the lengths of the T or the P code. `zeroRunAfter` is the count of
// lengths after which a 2-bit run of zero lengths follows (3 for T, none for P).
bool ReadSmallCode(StaticDecoder* d, LzhHuffmanDecoder* code, int symbolCount, int countBits,
                   int zeroRunAfter) {
    LzhBitInput* in = &d->in;
    LzhRefill(in);
    int n = static_cast<int>(LzhGetBits(in, countBits));
    if (n == 0) {
        int symbol = static_cast<int>(LzhGetBits(in, countBits));
        if (symbol >= symbolCount) return false;
        LzhBuildSingleDecoder(code, symbol, kSmallPrimaryBits);
        return true;
    }
    if (n > symbolCount) return false;
    int i = 0;
    while (i < n) {
        LzhRefill(in);
        int length = static_cast<int>(LzhGetBits(in, 3));
        if (length == 7) {
            while (LzhGetBits(in, 1)) {
                if (++length > 16) return false;
            }
        }
        d->lengths[i++] = static_cast<uint8_t>(length);
        if (i == zeroRunAfter) {
            int zeros = static_cast<int>(LzhGetBits(in, 2));
            if (i + zeros > symbolCount) return false;
            while (zeros-- > 0) d->lengths[i++] = 0;
        }
    }
    memset(d->lengths + i, 0, static_cast<size_t>(symbolCount - i));
    return LzhBuildDecoder(code, d->lengths, symbolCount, kSmallPrimaryBits);
}

bool ReadCharCode(StaticDecoder* d) {
    LzhBitInput* in = &d->in;
    LzhRefill(in);
    int n = static_cast<int>(LzhGetBits(in, kLzhCharCountBits));
    if (n == 0) {
        int symbol = static_cast<int>(LzhGetBits(in, kLzhCharCountBits));
        if (symbol >= kLzhCharCodes) return false;
        LzhBuildSingleDecoder(&d->charCode, symbol, kCharPrimaryBits);
        return true;
    }
    if (n > kLzhCharCodes) return false;
    int i = 0;
    while (i < n) {
        LzhRefill(in);
        int c = static_cast<int>(LzhDecodeSymbol(&d->lengthCode, in));
        if (c <= 2) {
            int zeros = c == 0 ? 1
                        : c == 1 ? static_cast<int>(LzhGetBits(in, 4)) + 3
                                 : static_cast<int>(LzhGetBits(in, kLzhCharCountBits)) + 20;
            if (i + zeros > kLzhCharCodes) return false;
            memset(d->lengths + i, 0, static_cast<size_t>(zeros));
            i += zeros;
        } else {
            d->lengths[i++] = static_cast<uint8_t>(c - 2);
        }
    }
    memset(d->lengths + i, 0, static_cast<size_t>(kLzhCharCodes - i));
    return LzhBuildDecoder(&d->charCode, d->lengths, kLzhCharCodes, kCharPrimaryBits);
}

bool ReadBlockHeader(StaticDecoder* d, const LzhStaticMethod& method, uint32_t* codes) {
    LzhRefill(&d->in);
    *codes = LzhGetBits(&d->in, 16);
    // A count of 0 stands for 65536 codes, as a 16-bit counter that is
    // decremented before it is tested reads it.
    if (*codes == 0) *codes = 0x10000;
    return ReadSmallCode(d, &d->lengthCode, kLzhLengthCodes, kLzhLengthCountBits, 3) &&
           ReadCharCode(d) &&
           ReadSmallCode(d, &d->positionCode, method.positionCodes, method.positionCountBits,
                         -1);
}

}  // namespace

LzhResult LzhDecodeStatic(const LzhStaticMethod& method, LzhReader input,
                          uint64_t compressedSize, LzhWriter output, uint64_t originalSize,
                          uint16_t* crc) {
    std::unique_ptr<StaticDecoder> d(new StaticDecoder);
    LzhBitInput* in = &d->in;
    LzhOutputWindow* w = &d->window;
    const size_t dictionary = static_cast<size_t>(1) << method.dictionaryBits;
    LzhBitInputStart(in, input, compressedSize);
    LzhOutputWindowStart(w, dictionary, output, 0, 0);
    w->trackCrc = crc != nullptr;
    if (crc) w->crc = *crc;

    uint64_t left = originalSize;
    uint32_t blockCodes = 0;
    while (left > 0) {
        if (in->failure != LzhResult::Ok) return in->failure;
        if (blockCodes == 0) {
            if (!ReadBlockHeader(d.get(), method, &blockCodes)) {
                return in->failure != LzhResult::Ok ? in->failure : LzhResult::CorruptData;
            }
        }
        blockCodes--;
        if (!LzhOutputWindowReserve(w)) return LzhResult::WriteError;
        LzhRefill(in);
        uint32_t c = LzhDecodeSymbol(&d->charCode, in);
        if (c < 256) {
            w->data[w->pos++] = static_cast<uint8_t>(c);
            left--;
            continue;
        }
        size_t length = c - 256 + kLzhMinMatch;
        uint32_t p = LzhDecodeSymbol(&d->positionCode, in);
        size_t distance = 1;
        if (p > 0) distance += (1u << (p - 1)) + LzhGetBits(in, static_cast<int>(p - 1));
        if (distance > w->pos || distance > dictionary) {
            return in->failure != LzhResult::Ok ? in->failure : LzhResult::CorruptData;
        }
        if (length > left) length = static_cast<size_t>(left);
        LzhCopyMatch(w, distance, length);
        left -= length;
    }
    if (!LzhOutputWindowFlush(w)) return LzhResult::WriteError;
    LzhResult result = LzhBitInputFinish(in);
    if (result != LzhResult::Ok) return result;
    if (crc) *crc = w->crc;
    return LzhResult::Ok;
}

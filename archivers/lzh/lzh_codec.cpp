// LzhDecode and LzhEncode: the stored method, and the choice of coder.
#include "archivers/lzh/lzh_codec.h"

#include <memory>

#include "archivers/lzh/lzh_methods.h"

namespace {

const size_t kCopyBuffer = 1 << 16;

// Copies `size` bytes (the stored method): ReadError when the input ends early.
LzhResult CopyStored(LzhReader input, uint64_t size, LzhWriter output, uint16_t* crc) {
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kCopyBuffer]);
    while (size > 0) {
        size_t want = size < kCopyBuffer ? static_cast<size_t>(size) : kCopyBuffer;
        long got = input.read(input.context, buffer.get(), want);
        if (got <= 0 || static_cast<size_t>(got) > want) return LzhResult::ReadError;
        *crc = LzhCrc16(*crc, buffer.get(), static_cast<size_t>(got));
        if (!output.write(output.context, buffer.get(), static_cast<size_t>(got)))
            return LzhResult::WriteError;
        size -= static_cast<uint64_t>(got);
    }
    return LzhResult::Ok;
}

}  // namespace

LzhStaticMethod LzhStaticMethodFor(LzhMethod method) {
    switch (method) {
    case LzhMethod::Lh4: return {12, 14, 4};
    case LzhMethod::Lh5: return {13, 14, 4};
    case LzhMethod::Lh6: return {15, 16, 5};
    default: return {16, 17, 5};
    }
}

LzhResult LzhDecode(LzhMethod method, LzhReader input, uint64_t compressedSize, LzhWriter output,
                    uint64_t originalSize, uint16_t* crc) {
    switch (method) {
    case LzhMethod::Lh0:
        // A stored member shorter than its stated size cannot give all of it.
        if (compressedSize < originalSize) return LzhResult::CorruptData;
        return CopyStored(input, originalSize, output, crc);
    case LzhMethod::Lh1:
        return LzhDecodeAdaptive(input, compressedSize, output, originalSize, crc);
    case LzhMethod::Lh4:
    case LzhMethod::Lh5:
    case LzhMethod::Lh6:
    case LzhMethod::Lh7:
        return LzhDecodeStatic(LzhStaticMethodFor(method), input, compressedSize, output,
                               originalSize, crc);
    }
    return LzhResult::CorruptData;
}

LzhResult LzhEncode(LzhMethod method, LzhReader input, uint64_t originalSize, LzhWriter output,
                    uint64_t* compressedSize, uint16_t* crc) {
    *compressedSize = 0;
    switch (method) {
    case LzhMethod::Lh0: {
        LzhResult result = CopyStored(input, originalSize, output, crc);
        if (result == LzhResult::Ok) *compressedSize = originalSize;
        return result;
    }
    case LzhMethod::Lh1:
        return LzhEncodeAdaptive(input, originalSize, output, compressedSize, crc);
    case LzhMethod::Lh5:
    case LzhMethod::Lh6:
    case LzhMethod::Lh7:
        return LzhEncodeStatic(LzhStaticMethodFor(method), input, originalSize, output,
                               compressedSize, crc);
    case LzhMethod::Lh4:
        break;
    }
    return LzhResult::CorruptData;
}

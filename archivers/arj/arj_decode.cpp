#include "archivers/arj/arj_decode.h"

#include <memory>

#include "archivers/arj/arj_header.h"
#include "archivers/lzh/lzh_methods.h"

namespace {

// ARJ's methods 1 to 3 differ only in how hard the compressor searched: one
// block format, a dictionary of 26624 bytes (held in a 32 KB window) and
// position codes for distances up to 64 KB.
const LzhStaticMethod kArjStaticMethod = {15, 17, 5};

const size_t kCopyBuffer = 1 << 16;

// Removes the garbling on the way in.
struct GarbledReader {
    LzhReader inner;
    ArjGarble garble;
    size_t next = 0;  // Index of the password byte for the next data byte.
};

long ReadGarbled(void* context, uint8_t* buffer, size_t size) {
    GarbledReader* reader = static_cast<GarbledReader*>(context);
    long got = reader->inner.read(reader->inner.context, buffer, size);
    if (got <= 0) return got;
    const uint8_t* password = reader->garble.password;
    size_t length = reader->garble.length;
    uint8_t modifier = reader->garble.modifier;
    size_t next = reader->next;
    for (long i = 0; i < got; ++i) {
        buffer[i] ^= static_cast<uint8_t>(password[next] + modifier);
        if (++next == length) next = 0;
    }
    reader->next = next;
    return got;
}

// Keeps the CRC-32 of what passes on to the caller's writer.
struct CrcWriter {
    LzhWriter inner;
    uint32_t crc = 0;
    uint64_t written = 0;
};

bool WriteWithCrc(void* context, const uint8_t* data, size_t size) {
    CrcWriter* writer = static_cast<CrcWriter*>(context);
    writer->crc = ArjCrc32(writer->crc, data, size);
    writer->written += size;
    return writer->inner.write(writer->inner.context, data, size);
}

LzhResult CopyStored(LzhReader input, uint64_t size, LzhWriter output) {
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kCopyBuffer]);
    while (size > 0) {
        size_t want = size < kCopyBuffer ? static_cast<size_t>(size) : kCopyBuffer;
        long got = input.read(input.context, buffer.get(), want);
        if (got <= 0 || static_cast<size_t>(got) > want) return LzhResult::ReadError;
        if (!output.write(output.context, buffer.get(), static_cast<size_t>(got))) return LzhResult::WriteError;
        size -= static_cast<uint64_t>(got);
    }
    return LzhResult::Ok;
}

}  // namespace

ArjDecodeResult ArjDecodeMember(uint8_t method, LzhReader input, uint64_t compressedSize, LzhWriter output,
                                uint64_t originalSize, uint32_t expectedCrc, const ArjGarble& garble) {
    if (method > 4) return ArjDecodeResult::UnknownMethod;
    GarbledReader garbled;
    if (garble.length > 0) {
        garbled.inner = input;
        garbled.garble = garble;
        input = LzhReader{ReadGarbled, &garbled};
    }
    CrcWriter checked;
    checked.inner = output;
    LzhWriter writer{WriteWithCrc, &checked};

    LzhResult result;
    if (method == 0) {
        // A stored member shorter than its stated size cannot give all of it.
        result = compressedSize < originalSize ? LzhResult::CorruptData : CopyStored(input, originalSize, writer);
    } else if (method == 4) {
        result = ArjDecodeFastest(input, compressedSize, writer, originalSize);
    } else {
        result = LzhDecodeStatic(kArjStaticMethod, input, compressedSize, writer, originalSize, nullptr);
    }
    switch (result) {
        case LzhResult::Ok: break;
        case LzhResult::ReadError: return ArjDecodeResult::ReadError;
        case LzhResult::WriteError: return ArjDecodeResult::WriteError;
        case LzhResult::CorruptData: return ArjDecodeResult::CorruptData;
    }
    if (checked.written != originalSize || checked.crc != expectedCrc) return ArjDecodeResult::CrcMismatch;
    return ArjDecodeResult::Ok;
}

#pragma once
// The LZH compression methods: LZSS with static Huffman coding (-lh4- to -lh7-),
// with adaptive Huffman coding (-lh1-), and stored (-lh0-). Streams are handled
// through callbacks so that members of any size pass through a fixed window.
#include <cstddef>
#include <cstdint>

enum class LzhMethod { Lh0, Lh1, Lh4, Lh5, Lh6, Lh7 };

// Reads up to `size` bytes into `buffer`; returns how many were read (0 at the
// end of the input) or -1 on a read error.
typedef long (*LzhReadFunction)(void* context, uint8_t* buffer, size_t size);
// Writes `size` bytes; returns false on a write error (or when the writer wants
// the operation to stop, for example because the output grew too large).
typedef bool (*LzhWriteFunction)(void* context, const uint8_t* buffer, size_t size);

struct LzhReader {
    LzhReadFunction read;
    void* context;
};
struct LzhWriter {
    LzhWriteFunction write;
    void* context;
};

enum class LzhResult {
    Ok,
    ReadError,     // The reader failed, or the input ended early.
    WriteError,    // The writer refused.
    CorruptData,   // The compressed stream is not valid for its method.
};

// CRC-16 (polynomial 0xA001, reflected, initial value 0) as LZH headers use it.
uint16_t LzhCrc16(uint16_t crc, const uint8_t* data, size_t size);

// Decodes exactly `compressedSize` input bytes (never reading more) into exactly
// `originalSize` output bytes, updating *crc with LzhCrc16 over the output.
// Whatever the input, it never writes past its window or buffers, and always
// ends: damaged data gives CorruptData or ReadError.
// A match from before the start of the output is CorruptData, except for
// -lh1-, whose dictionary starts out as 4096 blanks that its encoders use.
LzhResult LzhDecode(LzhMethod method, LzhReader input, uint64_t compressedSize, LzhWriter output,
                    uint64_t originalSize, uint16_t* crc);

// Encodes exactly `originalSize` input bytes, updating *crc over the input and
// setting *compressedSize to the number of bytes written. Lh4 is not written
// (CorruptData). The stream may be larger than the input: the caller decides
// whether to store the member as Lh0 instead.
LzhResult LzhEncode(LzhMethod method, LzhReader input, uint64_t originalSize, LzhWriter output,
                    uint64_t* compressedSize, uint16_t* crc);

#pragma once
// The byte stream of a tar archive as it is read: straight from the file, or
// through gzip (zlib's inflate with the gzip wrapper, one member after another,
// each member's CRC-32 and length checked by zlib at its end). Other
// compressions are recognised by their signature and refused.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include <zlib.h>

enum class TarCompression {
    None,
    Gzip,
    Bzip2,     // Recognised, not read: no decoder in this library.
    Xz,
    Compress,  // Unix compress (LZW, 1F 9D).
    Zstd,
};

// The name used in messages ("bzip2", ...).
const char* TarCompressionName(TarCompression compression);

enum class TarReadStatus {
    Ok,
    End,        // No more bytes: the stream ended where a read asked for more.
    Damaged,    // The compressed data is damaged, or its CRC or length is wrong.
    ReadError,  // The file could not be read.
};

struct TarInput {
    HANDLE handle = INVALID_HANDLE_VALUE;
    uint64_t fileSize = 0;
    TarCompression compression = TarCompression::None;
    uint64_t position = 0;  // Bytes of the tar stream delivered so far.
    // gzip state: the compressed bytes read ahead and the inflate stream.
    z_stream zip = {};
    bool zipReady = false;
    bool zipMemberEnded = false;  // The last inflate call finished a gzip member.
    bool streamEnded = false;     // No more gzip members follow.
    bool trailingGarbage = false; // Something that is no gzip member followed one.
    unsigned char* inBuffer = nullptr;
    uint64_t compressedRead = 0;  // Bytes of the file taken in so far.
    std::string problem;          // Why the last read failed, for the report.
};

// Opens the file and recognises its compression. False when the file cannot
// be opened (problem says why). A recognised but unreadable compression opens
// with that compression set; reads then fail.
bool TarOpenInput(TarInput* input, const char* path);
void TarCloseInput(TarInput* input);

// True when the stream can be read (plain or gzip).
bool TarInputReadable(const TarInput& input);

// Reads exactly `length` bytes; End when the stream ends before the first byte,
// Damaged when it ends part way (a truncated archive) or the data is bad.
TarReadStatus TarReadExactly(TarInput* input, void* buffer, size_t length);
// Passes over `length` bytes (a seek for a plain archive).
TarReadStatus TarSkip(TarInput* input, uint64_t length);
// Reads up to `length` bytes; *got 0 with Ok means the end of the stream.
TarReadStatus TarReadSome(TarInput* input, void* buffer, size_t length, size_t* got);

// Reads the rest of the stream and, for gzip, every member's trailer: Ok when
// all of it is sound. Used by the full check after the archive's end blocks.
TarReadStatus TarDrain(TarInput* input);

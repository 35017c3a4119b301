#pragma once
// Decoder for Deflate64 (ZIP method 9), which zlib does not offer. It is
// deflate with three changes: a 64 KB window, length code 285 carrying 16
// extra bits (lengths 3 to 65538), and distance codes 30 and 31 (distances up
// to 65536). Free of Windows headers, so it also builds natively for fuzzing.
#include <cstddef>
#include <cstdint>

// Supplies compressed bytes: returns how many were put into `buffer` (at most
// `capacity`); 0 means there are no more.
typedef size_t (*Inflate64Read)(void* context, uint8_t* buffer, size_t capacity);
// Receives decoded bytes in order; false stops the decoding (WriteStopped).
typedef bool (*Inflate64Write)(void* context, const uint8_t* data, size_t length);

enum class Inflate64Result {
    Ok,            // The final block was decoded; every byte went to the writer.
    Damaged,       // The stream breaks a rule of the format.
    Truncated,     // The input ended before the final block did.
    WriteStopped,  // The writer refused data.
    OutOfMemory,
};

// Decodes one raw Deflate64 stream (no header or trailer) from `read` into
// `write`. Bytes after the final block are left unread or ignored. `problem`
// (may be null) receives a short English description of a failure.
Inflate64Result Inflate64(Inflate64Read read, void* readContext, Inflate64Write write, void* writeContext,
                          const char** problem);

#pragma once
// The streams between the archive reader and the decoders: packed bytes are
// pulled from a ByteSource and unpacked bytes pushed into a ByteSink.
#include <cstddef>
#include <cstdint>

namespace rar {

struct ByteSource {
    void* context;
    size_t (*read)(void* context, uint8_t* buffer, size_t size);  // 0 = end of the packed data.
};
struct ByteSink {
    void* context;
    bool (*write)(void* context, const uint8_t* data, size_t size);  // false = stop.
};

enum class UnpackResult { ok, damaged, stopped, out_of_memory, unsupported };

// Reads until `size` bytes are in or the source ends; returns the count.
inline size_t ReadFully(const ByteSource& source, uint8_t* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        size_t got = source.read(source.context, buffer + done, size - done);
        if (got == 0 || got > size - done) break;
        done += got;
    }
    return done;
}

}  // namespace rar

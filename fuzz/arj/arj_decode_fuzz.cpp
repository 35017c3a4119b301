// The input is one compressed stream: byte 0 picks the method (0 to 4), bytes 1
// to 3 give the original size (little-endian, up to 1 MB), the rest is the data.
// A tiny stream may legally stand for a lot of output (codes of no bits at
// all), so the size is kept small to keep each run short.
#include <cstring>

#include "archivers/arj/arj_decode.h"

namespace {

struct Memory {
    const uint8_t* data;
    size_t size;
    size_t at;
};

long ReadNext(void* context, uint8_t* data, size_t size) {
    Memory* memory = static_cast<Memory*>(context);
    size_t left = memory->size - memory->at;
    if (size > left) size = left;
    memcpy(data, memory->data + memory->at, size);
    memory->at += size;
    return static_cast<long>(size);
}

// Counts what the decoder writes: never more than the original size.
struct Counter {
    uint64_t limit;
    uint64_t written;
};

bool Count(void* context, const uint8_t*, size_t size) {
    Counter* counter = static_cast<Counter*>(context);
    counter->written += size;
    if (counter->written > counter->limit) __builtin_trap();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    uint8_t method = data[0] % 5;
    uint64_t original = (data[1] | (data[2] << 8) | (static_cast<uint64_t>(data[3]) << 16)) & 0xFFFFF;
    Memory stream{data + 4, size - 4, 0};
    Counter counter{original, 0};
    ArjDecodeMember(method, LzhReader{ReadNext, &stream}, size - 4, LzhWriter{Count, &counter}, original, 0,
                    ArjGarble());
    return 0;
}

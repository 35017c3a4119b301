// libFuzzer entry point for the Deflate64 decoder: any input must end in a
// result, never read or write out of bounds, and never produce without limit.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "archivers/zip/zip_inflate64.h"

namespace {

struct Input {
    const uint8_t* data;
    size_t size;
    size_t position;
};

size_t ReadInput(void* context, uint8_t* buffer, size_t capacity) {
    Input* input = static_cast<Input*>(context);
    size_t length = input->size - input->position;
    if (length > capacity) length = capacity;
    // Small pieces put refills in the middle of codes.
    if (length > 61) length = 61;
    memcpy(buffer, input->data + input->position, length);
    input->position += length;
    return length;
}

// Output is counted, not kept; past 4 MB the writer refuses, as the member
// reader does at the recorded size (the limit keeps each run short).
bool CountOutput(void* context, const uint8_t* data, size_t length) {
    uint64_t* total = static_cast<uint64_t*>(context);
    volatile uint8_t sink = 0;
    for (size_t i = 0; i < length; i += 4096) sink ^= data[i];
    (void)sink;
    *total += length;
    return *total <= (4u << 20);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input input = {data, size, 0};
    uint64_t total = 0;
    const char* problem = nullptr;
    Inflate64(ReadInput, &input, CountOutput, &total, &problem);
    return 0;
}

// Fuzzes the RAR 5 decoder directly: the first byte picks the dictionary and
// the form of the data, the rest is the packed stream, decoded twice in a row
// (the second time as the next member of a solid stream).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "archivers/rar/rar5_unpack.h"

namespace {

struct Input {
    const uint8_t* data;
    size_t size;
    size_t position;
};

size_t Read(void* context, uint8_t* buffer, size_t size) {
    Input* in = static_cast<Input*>(context);
    size_t left = in->size - in->position;
    if (size > left) size = left;
    memcpy(buffer, in->data + in->position, size);
    in->position += size;
    return size;
}

bool Discard(void* context, const uint8_t*, size_t size) {
    uint64_t* total = static_cast<uint64_t*>(context);
    *total += size;
    return *total < (64u << 20);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    uint8_t control = data[0];
    uint64_t window = 0x20000ull << (control & 7);
    bool extended = (control & 8) != 0;
    uint64_t unpacked = (control & 0x10) ? 100000 : 4096;
    rar::Rar5Unpacker* unpacker = rar::CreateRar5Unpacker();
    if (!unpacker) return 0;
    for (int round = 0; round < 2; ++round) {
        Input in{data + 1, size - 1, 0};
        uint64_t total = 0;
        rar::Rar5Unpack(unpacker, window, extended, rar::ByteSource{&in, Read}, rar::ByteSink{&total, Discard},
                        unpacked, (control & 0x20) == 0, round == 1);
    }
    rar::DestroyRar5Unpacker(unpacker);
    return 0;
}

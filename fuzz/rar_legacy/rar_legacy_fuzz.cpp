// Feeds arbitrary bytes to the old RAR decoders. The first byte chooses the
// method (and whether a second, solid member follows with the same data) or a
// standard filter run directly on the rest; the decoders must end cleanly with
// no more output than asked for.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "archivers/rar_legacy/rar_legacy_filters.h"
#include "archivers/rar_legacy/rar_legacy_unpack.h"

namespace {

struct Source {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

size_t Read(void* context, uint8_t* buffer, size_t size) {
    Source* s = static_cast<Source*>(context);
    size_t n = s->size - s->pos;
    if (n > size) n = size;
    // Odd piece sizes make the reader refill at every possible place.
    if (n > 333) n = 333;
    std::memcpy(buffer, s->data + s->pos, n);
    s->pos += n;
    return n;
}

struct Sink {
    uint64_t size;
    uint64_t limit;
};

bool Write(void* context, const uint8_t* data, size_t size) {
    Sink* s = static_cast<Sink*>(context);
    s->size += size;
    if (s->size > s->limit) __builtin_trap();
    volatile uint8_t touch = size ? data[size - 1] : 0;
    (void)touch;
    return true;
}

void FuzzFilter(const uint8_t* data, size_t size) {
    if (size < 9) return;
    static const rar_legacy::FilterType kTypes[] = {
        rar_legacy::FilterType::e8,  rar_legacy::FilterType::e8e9,  rar_legacy::FilterType::itanium,
        rar_legacy::FilterType::delta, rar_legacy::FilterType::rgb, rar_legacy::FilterType::audio,
        rar_legacy::FilterType::upcase};
    rar_legacy::FilterType type = kTypes[data[0] % 7];
    uint32_t registers[7] = {0};
    registers[0] = data[1] | (data[2] << 8);
    registers[1] = data[3] % 4;
    uint32_t file_offset = data[4] | (data[5] << 8) | (uint32_t(data[6]) << 16);
    data += 7;
    size -= 7;
    std::vector<uint8_t> memory(rar_legacy::kFilterMemorySize + 4, 0);
    size_t n = size < rar_legacy::kFilterMemorySize ? size : rar_legacy::kFilterMemorySize;
    std::memcpy(memory.data(), data, n);
    registers[4] = uint32_t(n);
    uint32_t start, out;
    rar_legacy::RunStandardFilter(type, memory.data(), registers, file_offset, &start, &out);
    if (size_t(start) + out > rar_legacy::kFilterMemorySize) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    unsigned mode = data[0];
    data++;
    size--;
    if ((mode & 7) == 3) {
        FuzzFilter(data, size);
        return 0;
    }
    // Mode 3 (above) runs a filter; the others pick a method.
    static const unsigned kVersions[8] = {15, 20, 29, 0, 29, 26, 36, 15};
    unsigned version = kVersions[mode & 7];
    rar_legacy::Unpacker* u = rar_legacy::CreateUnpacker(version, 0x400000);
    if (!u) return 0;
    // Mostly small members for speed; now and then one that wraps the 4 MB window.
    const uint64_t kLimit = (mode & 0x40) ? 5u << 20 : 128u << 10;
    int members = (mode & 0x80) ? 2 : 1;
    for (int i = 0; i < members; i++) {
        Source source = {data, size, 0};
        Sink sink = {0, kLimit};
        rar_legacy::Unpack(u, rar_legacy::ByteSource{&source, Read}, rar_legacy::ByteSink{&sink, Write}, kLimit,
                           i > 0);
    }
    rar_legacy::DestroyUnpacker(u);
    return 0;
}

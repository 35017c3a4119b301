// The input is an ARJ archive: its headers are read from the start to the end
// mark (or the first damage), and every member is decoded into nothing.
#include <cstring>
#include <string>

#include "archivers/arj/arj_decode.h"
#include "archivers/arj/arj_header.h"

namespace {

struct Memory {
    const uint8_t* data;
    size_t size;
    size_t at;
};

bool ReadAt(void* context, uint64_t offset, void* data, size_t size) {
    Memory* memory = static_cast<Memory*>(context);
    if (offset > memory->size || size > memory->size - offset) return false;
    memcpy(data, memory->data + offset, size);
    return true;
}

long ReadNext(void* context, uint8_t* data, size_t size) {
    Memory* memory = static_cast<Memory*>(context);
    size_t left = memory->size - memory->at;
    if (size > left) size = left;
    memcpy(data, memory->data + memory->at, size);
    memory->at += size;
    return static_cast<long>(size);
}

bool Discard(void*, const uint8_t*, size_t) { return true; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Memory memory{data, size, 0};
    ArjSource source{ReadAt, &memory, size};
    uint64_t offset = 0;
    static const uint8_t kPassword[] = "fuzz";
    for (int count = 0; count < 1000; ++count) {
        ArjHeader header;
        std::string why;
        if (ArjReadHeader(source, offset, &header, &why) != ArjHeaderStatus::Ok) break;
        if (header.dataOffset <= offset) __builtin_trap();  // Reading must move on.
        if (header.fileType == ArjTypeMain) {
            offset = header.dataOffset;
            continue;
        }
        // Large stated sizes are legal; keep each run short by capping them.
        uint64_t original = header.originalSize > (1u << 22) ? (1u << 22) : header.originalSize;
        Memory stream{data + header.dataOffset, header.compressedSize, 0};
        ArjGarble garble;
        if (header.flags & ArjFlagGarbled) {
            garble.password = kPassword;
            garble.length = 4;
            garble.modifier = header.garbleModifier;
        }
        ArjDecodeMember(header.method, LzhReader{ReadNext, &stream}, header.compressedSize,
                        LzhWriter{Discard, nullptr}, original, header.crc, garble);
        offset = header.dataOffset + header.compressedSize;
    }
    return 0;
}

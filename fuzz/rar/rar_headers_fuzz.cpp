// Fuzzes the RAR 4 and RAR 5 header parsers and, through them, every decoder:
// the input is one volume; each member found is decoded into nothing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "archivers/rar/rar_archive.h"
#include "archivers/rar/rar_member_reader.h"

namespace {

struct Memory {
    const uint8_t* data;
    size_t size;
};

bool ReadAt(void* context, uint64_t offset, void* buffer, size_t size) {
    const Memory* m = static_cast<const Memory*>(context);
    if (offset > m->size || size > m->size - offset) return false;
    memcpy(buffer, m->data + offset, size);
    return true;
}

// Stops a member after 64 MB so that a tiny input with a huge declared size
// does not make a run slow.
bool Discard(void* context, const uint8_t*, size_t size) {
    uint64_t* total = static_cast<uint64_t*>(context);
    *total += size;
    return *total < (64u << 20);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Memory memory{data, size};
    rar::RarSource source;
    source.context = &memory;
    source.readAt = ReadAt;
    source.size = size;
    rar::RarKeyCache* keys = rar::RarCreateKeyCache();
    std::vector<rar::RarVolume> volumes(1);
    if (rar::RarReadVolume(source, 0, nullptr, keys, &volumes[0]) == rar::Status::ok) {
        rar::RarArchive archive;
        rar::RarJoinVolumes(volumes, &archive);
        std::vector<rar::RarSource> sources{source};
        rar::RarDecoders* decoders = rar::RarCreateDecoders();
        for (const rar::RarMember& member : archive.members) {
            uint64_t total = 0;
            std::string detail;
            rar::RarReadMember(sources, member, archive.solid, nullptr, keys, decoders, rar::ByteSink{&total, Discard},
                               &detail);
        }
        rar::RarDestroyDecoders(decoders);
    }
    rar::RarDestroyKeyCache(keys);
    return 0;
}

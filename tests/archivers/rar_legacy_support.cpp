#include "tests/archivers/rar_legacy_support.h"

#include <cstring>

#include "archivers/rar_legacy/rar_legacy_filters.h"
#include "tests/support/test_paths.h"

namespace {

uint32_t Get16(const std::string& d, size_t o) { return uint8_t(d[o]) | uint32_t(uint8_t(d[o + 1])) << 8; }
uint32_t Get32(const std::string& d, size_t o) { return Get16(d, o) | Get16(d, o + 2) << 16; }

}  // namespace

std::vector<RarTestMember> ReadRarTestMembers(const std::string& d) {
    std::vector<RarTestMember> members;
    size_t pos = d.find(std::string("Rar!\x1a\x07\x00", 7));
    if (pos == std::string::npos) return members;
    pos += 7;
    while (pos + 7 <= d.size()) {
        unsigned type = uint8_t(d[pos + 2]);
        unsigned flags = Get16(d, pos + 3);
        unsigned header_size = Get16(d, pos + 5);
        if (header_size < 7 || pos + header_size > d.size()) break;
        uint64_t data_size = 0;
        if (type == 0x74) {
            if (header_size < 32) break;
            uint64_t packed = Get32(d, pos + 7);
            uint64_t unpacked = Get32(d, pos + 11);
            size_t name_at = pos + 32;
            if (flags & 0x100) {
                packed |= uint64_t(Get32(d, name_at)) << 32;
                unpacked |= uint64_t(Get32(d, name_at + 4)) << 32;
                name_at += 8;
            }
            unsigned name_size = Get16(d, pos + 26);
            data_size = packed;
            if (pos + header_size + packed > d.size()) break;
            bool encrypted = (flags & 4) != 0, split = (flags & 3) != 0, directory = (flags & 0xe0) == 0xe0;
            if (!encrypted && !split && !directory && name_at + name_size <= pos + header_size) {
                RarTestMember m;
                m.name = d.substr(name_at, name_size);
                m.version = uint8_t(d[pos + 24]);
                m.method = uint8_t(d[pos + 25]) - 0x30;
                m.solid = (flags & 0x10) != 0;
                m.crc = Get32(d, pos + 16);
                m.unpacked_size = unpacked;
                m.window_size = size_t(0x10000) << ((flags >> 5) & 7);
                m.packed = d.substr(pos + header_size, size_t(packed));
                members.push_back(m);
            }
        } else if (flags & 0x8000) {
            data_size = Get32(d, pos + 7);
        }
        if (type == 0x7b) break;
        pos += header_size + size_t(data_size);
    }
    return members;
}

std::string RarTestDataPath(const std::string& name) { return std::string(RAR_FIXTURE_DIR) + name; }

size_t RarTestRead(void* context, uint8_t* buffer, size_t size) {
    RarTestSource* s = static_cast<RarTestSource*>(context);
    size_t n = s->data->size() - s->pos;
    if (n > size) n = size;
    if (n > s->chunk) n = s->chunk;
    std::memcpy(buffer, s->data->data() + s->pos, n);
    s->pos += n;
    return n;
}

bool RarTestWrite(void* context, const uint8_t* data, size_t size) {
    RarTestSink* s = static_cast<RarTestSink*>(context);
    if (s->size >= s->stop_after) return false;
    s->crc = rar_legacy::Crc32(s->crc, data, size);
    s->size += size;
    if (s->keep) s->keep->append(reinterpret_cast<const char*>(data), size);
    return true;
}

RarTestResult RarTestUnpack(rar_legacy::Unpacker* unpacker, const std::string& packed, uint64_t unpacked_size,
                            bool solid, size_t chunk, std::string* keep) {
    RarTestSource source = {&packed, 0, chunk};
    RarTestSink sink = {0, 0, UINT64_MAX, keep};
    RarTestResult r;
    r.result = rar_legacy::Unpack(unpacker, rar_legacy::ByteSource{&source, RarTestRead},
                                  rar_legacy::ByteSink{&sink, RarTestWrite}, unpacked_size, solid);
    r.crc = sink.crc;
    r.size = sink.size;
    return r;
}

#pragma once
// Helpers of the tests of the old RAR decoders: just enough of the RAR 4 block
// structure to find the packed data of each unencrypted, unsplit member, and
// memory sources and sinks for rar_legacy::Unpack.
#include <cstdint>
#include <string>
#include <vector>

#include "archivers/rar_legacy/rar_legacy_unpack.h"

struct RarTestMember {
    std::string name;
    unsigned version;    // version needed to extract
    unsigned method;     // 0 stored .. 5 best
    bool solid;
    uint32_t crc;
    uint64_t unpacked_size;
    size_t window_size;
    std::string packed;
};

// The members of a RAR 4 archive held in memory; stops at the end block or at
// the first block that does not fit.
std::vector<RarTestMember> ReadRarTestMembers(const std::string& archive);

// The fixture archives of tests/archivers/data/rar, as the build copies them
// (volume sets under their volume names).
std::string RarTestDataPath(const std::string& name);

struct RarTestSource {
    const std::string* data;
    size_t pos;
    size_t chunk;  // largest piece handed out per call, to exercise refills
};
size_t RarTestRead(void* context, uint8_t* buffer, size_t size);

struct RarTestSink {
    uint32_t crc;
    uint64_t size;
    uint64_t stop_after;  // refuse writes once this many bytes arrived
    std::string* keep;    // optional copy of the output
};
bool RarTestWrite(void* context, const uint8_t* data, size_t size);

struct RarTestResult {
    rar_legacy::UnpackResult result;
    uint32_t crc;
    uint64_t size;
};

// Decodes one member's packed bytes with the given unpacker.
RarTestResult RarTestUnpack(rar_legacy::Unpacker* unpacker, const std::string& packed, uint64_t unpacked_size,
                            bool solid, size_t chunk = 1 << 20, std::string* keep = nullptr);

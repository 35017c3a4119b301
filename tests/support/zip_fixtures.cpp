#include "tests/support/zip_fixtures.h"

#include <cstddef>
#include <cstdint>

namespace {

// The ZIP CRC-32, bit by bit: fixtures are small.
uint32_t Crc32(const std::string& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (char c : data) {
        crc ^= static_cast<uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

uint16_t Read16(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
}
uint32_t Read32(const std::string& bytes, size_t at) { return Read16(bytes, at) | (uint32_t(Read16(bytes, at + 2)) << 16); }
void Write16(std::string* bytes, size_t at, uint16_t v) {
    (*bytes)[at] = char(v);
    (*bytes)[at + 1] = char(v >> 8);
}
void Write32(std::string* bytes, size_t at, uint32_t v) {
    Write16(bytes, at, uint16_t(v));
    Write16(bytes, at + 2, uint16_t(v >> 16));
}

// Sets the version of the AES record among the extra fields at `extra`.
bool SetAesVersion(std::string* bytes, size_t extra, size_t length, uint16_t version) {
    for (size_t p = extra; p + 4 <= extra + length;) {
        uint16_t tag = Read16(*bytes, p), size = Read16(*bytes, p + 2);
        if (tag == 0x9901 && size >= 7) {
            Write16(bytes, p + 4, version);
            return true;
        }
        p += 4 + size;
    }
    return false;
}

}  // namespace

bool ConvertAesToAe1(std::string* bytes, const std::map<std::string, std::string>& contents) {
    size_t end = bytes->rfind(std::string("PK\5\6", 4));
    if (end == std::string::npos || end + 22 > bytes->size()) return false;
    size_t p = Read32(*bytes, end + 16);
    for (uint16_t count = Read16(*bytes, end + 10); count > 0; --count) {
        if (p + 46 > bytes->size() || Read32(*bytes, p) != 0x02014b50) return false;
        size_t nameLength = Read16(*bytes, p + 28), extraLength = Read16(*bytes, p + 30);
        std::string name = bytes->substr(p + 46, nameLength);
        size_t local = Read32(*bytes, p + 42);
        auto found = contents.find(name);
        if (Read16(*bytes, p + 10) == 99 && found != contents.end()) {
            uint32_t crc = Crc32(found->second);
            if (!SetAesVersion(bytes, p + 46 + nameLength, extraLength, 1)) return false;
            Write32(bytes, p + 16, crc);
            size_t localName = Read16(*bytes, local + 26), localExtra = Read16(*bytes, local + 28);
            if (!SetAesVersion(bytes, local + 30 + localName, localExtra, 1)) return false;
            Write32(bytes, local + 14, crc);
        }
        p += 46 + nameLength + extraLength + Read16(*bytes, p + 32);
    }
    return true;
}


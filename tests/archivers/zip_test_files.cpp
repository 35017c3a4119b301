#include "tests/archivers/zip_test_files.h"

#include <windows.h>
#include <zlib.h>

#include "tests/support/test_paths.h"

std::string CompressibleText(size_t length) {
    std::string text;
    const char* words[] = {"archive ", "member ", "folder ", "deflate ", "圧縮 ", "解凍 ", "\r\n"};
    for (uint32_t i = 0; text.size() < length; ++i) text += words[(i * 7 + i / 5) % 7];
    text.resize(length);
    return text;
}

std::string RandomBytes(size_t length, uint32_t seed) {
    std::string bytes(length, '\0');
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < length; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = static_cast<char>(state >> 24);
    }
    return bytes;
}

bool PutFile(const std::string& folder, const std::string& relativeName, const std::string& contents) {
    // Folders on the way, stepping over double-byte characters (a second
    // byte of 0x5C is no separator).
    std::string path = folder + relativeName;
    for (size_t i = 0; i < path.size(); ++i) {
        if (IsDBCSLeadByte(static_cast<BYTE>(path[i])) && i + 1 < path.size()) ++i;
        else if (path[i] == '\\' && i >= 3) CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
    }
    return WriteWholeFile(folder + relativeName, contents);
}

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string HandMadeZip64Archive(const std::string& name, const std::string& data, uint64_t claimedSize) {
    std::string bytes;
    auto put16 = [&](uint16_t v) { bytes.push_back(char(v)), bytes.push_back(char(v >> 8)); };
    auto put32 = [&](uint32_t v) { put16(uint16_t(v)), put16(uint16_t(v >> 16)); };
    auto put64 = [&](uint64_t v) { put32(uint32_t(v)), put32(uint32_t(v >> 32)); };
    put32(0x04034b50);
    put16(45), put16(0), put16(8), put16(0), put16(0x21), put32(0), put32(0xFFFFFFFF), put32(0xFFFFFFFF);
    put16(uint16_t(name.size())), put16(20);
    bytes += name;
    put16(1), put16(16), put64(claimedSize), put64(data.size());
    bytes += data;
    uint64_t central = bytes.size();
    put32(0x02014b50);
    put16(45), put16(45), put16(0), put16(8), put16(0), put16(0x21), put32(0), put32(0xFFFFFFFF), put32(0xFFFFFFFF);
    put16(uint16_t(name.size())), put16(20), put16(0), put16(0), put16(0), put32(0), put32(0);
    bytes += name;
    put16(1), put16(16), put64(claimedSize), put64(data.size());
    uint64_t centralEnd = bytes.size();
    put32(0x06064b50), put64(44), put16(45), put16(45), put32(0), put32(0);
    put64(1), put64(1), put64(centralEnd - central), put64(central);
    put32(0x07064b50), put32(0), put64(centralEnd), put32(1);
    put32(0x06054b50), put16(0), put16(0), put16(0xFFFF), put16(0xFFFF);
    put32(0xFFFFFFFF), put32(0xFFFFFFFF), put16(0);
    return bytes;
}

std::string OverlappingMembersArchive(bool sameHeader) {
    std::string bytes;
    auto put16 = [&](uint16_t v) { bytes.push_back(char(v)), bytes.push_back(char(v >> 8)); };
    auto put32 = [&](uint32_t v) { put16(uint16_t(v)), put16(uint16_t(v >> 16)); };
    auto local = [&](const std::string& name, const std::string& data) {
        uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        put32(0x04034b50), put16(10), put16(0), put16(0), put16(0), put16(0x21), put32(crc);
        put32(uint32_t(data.size())), put32(uint32_t(data.size())), put16(uint16_t(name.size())), put16(0);
        bytes += name + data;
        return crc;
    };
    // "b.txt" is a sound member; "a.txt" is stored and its data is b's whole
    // local record, so that b's bytes are part of a's (the overlapping-file
    // bomb in small). With sameHeader both entries name one local header.
    std::string inner;
    std::swap(bytes, inner);
    uint32_t crcB = local("b.txt", "hello");
    std::swap(bytes, inner);
    uint32_t crcA = sameHeader ? crcB : local("a.txt", inner);
    size_t offsetB = sameHeader ? 0 : 30 + 5;
    if (sameHeader) bytes = inner;
    struct Entry {
        std::string name;
        uint32_t crc, size, offset;
    } entries[] = {{sameHeader ? "b.txt" : "a.txt", crcA, uint32_t(sameHeader ? 5 : inner.size()), 0},
                   {sameHeader ? "c.txt" : "b.txt", crcB, 5, uint32_t(offsetB)}};
    size_t central = bytes.size();
    for (const Entry& e : entries) {
        put32(0x02014b50), put16(10), put16(10), put16(0), put16(0), put16(0), put16(0x21), put32(e.crc);
        put32(e.size), put32(e.size), put16(uint16_t(e.name.size())), put16(0), put16(0), put16(0), put16(0);
        put32(0), put32(e.offset);
        bytes += e.name;
    }
    size_t centralEnd = bytes.size();
    put32(0x06054b50), put16(0), put16(0), put16(2), put16(2);
    put32(uint32_t(centralEnd - central)), put32(uint32_t(central)), put16(0);
    return bytes;
}

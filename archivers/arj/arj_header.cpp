#include "archivers/arj/arj_header.h"

#include <zlib.h>

#include <vector>

namespace {

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool ReadAt(const ArjSource& source, uint64_t offset, void* data, size_t size) {
    if (offset > source.size || size > source.size - offset) return false;
    return source.readAt(source.context, offset, data, size);
}

ArjHeaderStatus Damaged(std::string* why, const char* text) {
    *why = text;
    return ArjHeaderStatus::Damaged;
}

// The zero-terminated text starting at `from` inside the basic header, or false
// when it has no terminator before `end`.
bool TakeText(const uint8_t* basic, size_t* from, size_t end, std::string* text) {
    for (size_t i = *from; i < end; ++i) {
        if (basic[i] == 0) {
            text->assign(reinterpret_cast<const char*>(basic + *from), i - *from);
            *from = i + 1;
            return true;
        }
    }
    return false;
}

}  // namespace

uint32_t ArjCrc32(uint32_t crc, const uint8_t* data, size_t size) {
    // zlib takes the length as a 32-bit count.
    while (size > 0) {
        uInt chunk = size > 0x40000000u ? 0x40000000u : static_cast<uInt>(size);
        crc = static_cast<uint32_t>(crc32(crc, data, chunk));
        data += chunk;
        size -= chunk;
    }
    return crc;
}

bool ArjLooksLikeHeader(const uint8_t* bytes, size_t size) {
    if (size < 4 || bytes[0] != ArjHeaderId0 || bytes[1] != ArjHeaderId1) return false;
    size_t basic = Get16(bytes + 2);
    return basic >= ArjMinFirstHeader && basic <= ArjMaxBasicHeader;
}

ArjHeaderStatus ArjReadHeader(const ArjSource& source, uint64_t offset, ArjHeader* header,
                              std::string* why) {
    *header = ArjHeader();
    header->headerOffset = offset;
    uint8_t start[4];
    if (!ReadAt(source, offset, start, sizeof start)) return Damaged(why, "a header is cut off by the end of the file");
    if (start[0] != ArjHeaderId0 || start[1] != ArjHeaderId1) return Damaged(why, "a header is missing where one must be");
    size_t size = Get16(start + 2);
    if (size == 0) {
        header->dataOffset = offset + 4;
        return ArjHeaderStatus::End;
    }
    if (size > ArjMaxBasicHeader) return Damaged(why, "a header is larger than 2600 bytes");
    if (size < ArjMinFirstHeader) return Damaged(why, "a header is too small");

    std::vector<uint8_t> basic(size + 4);
    if (!ReadAt(source, offset + 4, basic.data(), basic.size()))
        return Damaged(why, "a header is cut off by the end of the file");
    if (ArjCrc32(0, basic.data(), size) != Get32(basic.data() + size))
        return Damaged(why, "a header's CRC is wrong");

    const uint8_t* b = basic.data();
    size_t firstSize = b[0];
    if (firstSize < ArjMinFirstHeader || firstSize > size) return Damaged(why, "a header's fixed part has a wrong size");
    header->version = b[1];
    header->minVersion = b[2];
    header->hostOs = b[3];
    header->flags = b[4];
    header->method = b[5];
    header->fileType = b[6];
    header->garbleModifier = b[7];
    header->timeStamp = Get32(b + 8);
    header->compressedSize = Get32(b + 12);
    header->originalSize = Get32(b + 16);
    header->crc = Get32(b + 20);
    header->accessMode = Get16(b + 26);
    if (header->fileType == ArjTypeMain) {
        // The main header has no sizes; its field at 28 is the cipher in use.
        if (firstSize > 28) header->encryptionVersion = b[28];
        header->compressedSize = 0;
        header->originalSize = 0;
        header->crc = 0;
    } else if ((header->flags & ArjFlagExtFile) && firstSize >= ArjMinFirstHeader + 4) {
        header->startPosition = Get32(b + 30);
    }
    size_t at = firstSize;
    if (!TakeText(b, &at, size, &header->name) || !TakeText(b, &at, size, &header->comment))
        return Damaged(why, "a header's name or comment is not terminated");

    // Extended headers: skipped, but each must be whole and sound.
    uint64_t next = offset + 4 + size + 4;
    for (;;) {
        uint8_t lengthBytes[2];
        if (!ReadAt(source, next, lengthBytes, 2)) return Damaged(why, "an extended header is cut off by the end of the file");
        next += 2;
        size_t length = Get16(lengthBytes);
        if (length == 0) break;
        std::vector<uint8_t> extended(length + 4);
        if (!ReadAt(source, next, extended.data(), extended.size()))
            return Damaged(why, "an extended header is cut off by the end of the file");
        if (ArjCrc32(0, extended.data(), length) != Get32(extended.data() + length))
            return Damaged(why, "an extended header's CRC is wrong");
        next += length + 4;
    }
    header->dataOffset = next;
    if (header->fileType != ArjTypeMain && header->compressedSize > source.size - next)
        return Damaged(why, "a member's data reaches past the end of the file");
    return ArjHeaderStatus::Ok;
}

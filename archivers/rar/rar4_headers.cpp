// RAR 1.5 to 4.x: a marker block, the archive header, then blocks of seven
// bytes (checksum, type, flags, size) followed by their fields and, for file
// and service blocks, their data. With encrypted headers every block after the
// archive header is an 8-byte salt and the block in AES-128-CBC, padded to 16.
#include <cstring>
#include <vector>

#include "archivers/rar/rar_bytes.h"
#include "archivers/rar/rar_crc32.h"
#include "archivers/rar/rar_headers.h"
#include "archivers/rar/rar_keys.h"

namespace rar {
namespace {

enum BlockType : uint8_t {
    BlockMarker = 0x72,
    BlockArchive = 0x73,
    BlockFile = 0x74,
    BlockService = 0x7A,
    BlockEnd = 0x7B,
};

enum ArchiveFlags : uint16_t {
    ArchiveVolume = 0x0001,
    ArchiveSolid = 0x0008,
    ArchiveNewNaming = 0x0010,
    ArchiveEncryptedHeaders = 0x0080,
    ArchiveFirstVolume = 0x0100,
};

enum FileFlags : uint16_t {
    FileSplitBefore = 0x0001,
    FileSplitAfter = 0x0002,
    FileEncrypted = 0x0004,
    FileSolid = 0x0010,
    FileWindowMask = 0x00E0,
    FileLarge = 0x0100,
    FileUnicodeName = 0x0200,
    FileSalt = 0x0400,
    FileExtTime = 0x1000,
    BlockLong = 0x8000,
};

constexpr uint16_t EndNextVolume = 0x0001;
constexpr unsigned HostUnix = 3;

struct BlockReader {
    const RarSource* source;
    const RarPassword* password;
    RarKeyCache* keys;
    bool encrypted = false;
};

// Reads the block at *position into `header` (decrypted when headers are
// encrypted) and sets *dataStart to where its data begins.
Status ReadBlock(BlockReader* reader, uint64_t position, std::vector<uint8_t>* header, uint64_t* dataStart,
                 std::string* damage) {
    const RarSource& src = *reader->source;
    if (!reader->encrypted) {
        uint8_t base[7];
        if (position + 7 > src.size || !src.readAt(src.context, position, base, 7)) {
            *damage = "a block header is cut short";
            return Status::damaged;
        }
        size_t size = base[5] | (base[6] << 8);
        if (size < 7 || position + size > src.size) {
            *damage = "a block header is cut short or has an impossible size";
            return Status::damaged;
        }
        header->resize(size);
        memcpy(header->data(), base, 7);
        if (size > 7 && !src.readAt(src.context, position + 7, header->data() + 7, size - 7)) return Status::read_failed;
        *dataStart = position + size;
        return Status::ok;
    }
    uint8_t salt[8];
    if (position + 8 + 16 > src.size || !src.readAt(src.context, position, salt, 8)) {
        *damage = "an encrypted block header is cut short";
        return Status::damaged;
    }
    const RarDerivedKey* key = RarKeyFor(reader->keys, *reader->password, 3, salt, 8, 0);
    if (!key) return reader->password->utf16.size() > MaxRar3PasswordLength ? Status::unsupported : Status::wrong_password;
    RarDecryptor decryptor;
    if (!RarStartDecrypt(&decryptor, key->key, key->keySize, key->iv)) return Status::unsupported;
    uint8_t first[16];
    Status status = Status::ok;
    if (!src.readAt(src.context, position + 8, first, 16) || !RarDecrypt(&decryptor, first, 16)) {
        status = Status::read_failed;
    } else {
        size_t size = first[5] | (first[6] << 8);
        size_t padded = (size + 15) & ~static_cast<size_t>(15);
        if (size < 7 || position + 8 + padded > src.size) {
            // Nonsense after decryption is what a wrong password gives.
            status = Status::wrong_password;
        } else {
            header->resize(padded);
            memcpy(header->data(), first, 16);
            if (padded > 16 && (!src.readAt(src.context, position + 24, header->data() + 16, padded - 16) ||
                                !RarDecrypt(&decryptor, header->data() + 16, padded - 16)))
                status = Status::read_failed;
            header->resize(size);
            *dataStart = position + 8 + padded;
        }
    }
    RarEndDecrypt(&decryptor);
    return status;
}

bool HeaderCrcMatches(const std::vector<uint8_t>& header) {
    uint16_t stored = static_cast<uint16_t>(header[0] | (header[1] << 8));
    return (Crc32(0, header.data() + 2, header.size() - 2) & 0xFFFF) == stored;
}

void ReadExtendedTime(ByteCursor* c, RarMember* member) {
    uint16_t flags = c->U16();
    for (int i = 0; i < 4 && !c->failed; ++i) {
        unsigned mode = (flags >> ((3 - i) * 4)) & 0xF;
        if (!(mode & 8)) continue;
        if (i != 0) c->U32();  // Creation, access and archiving times: not restored.
        unsigned count = mode & 3;
        uint32_t remainder = 0;
        for (unsigned j = 0; j < count; ++j) remainder |= static_cast<uint32_t>(c->U8()) << ((j + 3 - count) * 8);
        if (i == 0) member->extraTime100ns = (mode & 4 ? 10000000u : 0u) + remainder;
    }
}

// The fields of a file or service block after the seven common bytes.
bool ParseFileBlock(const std::vector<uint8_t>& header, uint16_t flags, RarMember* member, uint64_t* packedSize) {
    ByteCursor c(header.data() + 7, header.size() - 7);
    uint64_t packLow = c.U32();
    uint64_t unpackLow = c.U32();
    member->hostOs = c.U8();
    member->crc = c.U32();
    member->hasCrc = true;
    member->dosTime = c.U32();
    member->hasTime = true;
    member->unpackVersion = c.U8();
    unsigned method = c.U8();
    size_t nameSize = c.U16();
    member->attributes = c.U32();
    uint64_t packHigh = 0, unpackHigh = 0;
    if (flags & FileLarge) {
        packHigh = c.U32();
        unpackHigh = c.U32();
    }
    if (c.failed || nameSize > c.Left()) return false;
    const uint8_t* name = c.data + c.position;
    c.Skip(nameSize);
    if (flags & FileSalt) {
        c.Take(member->encryption.salt, 8);
        member->encryption.saltSize = 8;
    }
    if (flags & FileExtTime) ReadExtendedTime(&c, member);
    if (c.failed) return false;

    *packedSize = packLow | (packHigh << 32);
    member->packedSize = *packedSize;
    member->unpackedSize = unpackLow | (unpackHigh << 32);
    if ((flags & FileLarge) && unpackLow == 0xFFFFFFFFu && unpackHigh == 0xFFFFFFFFu) member->sizeUnknown = true;
    member->method = method >= 0x30 && method <= 0x35 ? method - 0x30 : 99;
    member->folder = (flags & FileWindowMask) == FileWindowMask;
    member->windowSize = member->folder ? 0 : 0x10000ull << ((flags & FileWindowMask) >> 5);
    member->solid = (flags & FileSolid) != 0;
    member->unixAttributes = member->hostOs == HostUnix;
    if (member->unixAttributes && (member->attributes & 0xF000) == 0x4000) member->folder = true;
    if (!member->unixAttributes && (member->attributes & 0x10)) member->folder = true;
    if (member->unixAttributes && (member->attributes & 0xF000) == 0xA000) member->redirect = RarRedirect::unix_symlink;

    const uint8_t* zero = static_cast<const uint8_t*>(memchr(name, 0, nameSize));
    if ((flags & FileUnicodeName) && zero) {
        size_t ansiSize = static_cast<size_t>(zero - name);
        member->storedName.assign(reinterpret_cast<const char*>(name), ansiSize);
        member->unicodeName = DecodeRar4UnicodeName(name, ansiSize, zero + 1, nameSize - ansiSize - 1);
        member->hasUnicodeName = !member->unicodeName.empty();
    } else {
        size_t length = zero ? static_cast<size_t>(zero - name) : nameSize;
        member->storedName.assign(reinterpret_cast<const char*>(name), length);
        // A Unicode flag without a second form means the name is UTF-8.
        member->nameIsUtf8 = (flags & FileUnicodeName) != 0;
    }
    if (flags & FileEncrypted) {
        member->encryption.encrypted = true;
        // RAR 2.9 and later use AES; the ciphers of 1.5 and 2.0 are not offered.
        member->encryption.scheme = member->unpackVersion >= 29 ? 3 : 0;
    }
    return true;
}

}  // namespace

std::u16string DecodeRar4UnicodeName(const uint8_t* ansi, size_t ansiSize, const uint8_t* encoded,
                                     size_t encodedSize) {
    // Room for as many characters as the longer of the two forms can describe.
    const size_t limit = 1024;
    std::u16string out;
    size_t pos = 0;
    if (encodedSize == 0) return out;
    unsigned high = encoded[pos++];
    unsigned flags = 0, flagBits = 0;
    while (pos < encodedSize && out.size() < limit) {
        if (flagBits == 0) {
            flags = encoded[pos++];
            flagBits = 8;
        }
        switch (flags >> 6) {
        case 0:
            if (pos >= encodedSize) break;
            out.push_back(encoded[pos++]);
            break;
        case 1:
            if (pos >= encodedSize) break;
            out.push_back(static_cast<char16_t>(encoded[pos++] + (high << 8)));
            break;
        case 2:
            if (pos + 1 >= encodedSize) break;
            out.push_back(static_cast<char16_t>(encoded[pos] | (encoded[pos + 1] << 8)));
            pos += 2;
            break;
        case 3: {
            if (pos >= encodedSize) break;
            unsigned length = encoded[pos++];
            if (length & 0x80) {
                if (pos >= encodedSize) break;
                unsigned correction = encoded[pos++];
                for (length = (length & 0x7F) + 2; length > 0 && out.size() < limit && out.size() < ansiSize; --length)
                    out.push_back(static_cast<char16_t>(((ansi[out.size()] + correction) & 0xFF) + (high << 8)));
            } else {
                for (length += 2; length > 0 && out.size() < limit && out.size() < ansiSize; --length)
                    out.push_back(ansi[out.size()]);
            }
            break;
        }
        }
        flags = (flags << 2) & 0xFF;
        flagBits -= 2;
    }
    size_t end = out.find(u'\0');
    if (end != std::u16string::npos) out.resize(end);
    return out;
}

Status ReadRar4Volume(const RarSource& source, size_t volumeIndex, const RarPassword* password, RarKeyCache* keys,
                      RarVolume* volume) {
    static const RarPassword noPassword;
    BlockReader reader{&source, password ? password : &noPassword, keys};
    volume->format = RarFormat::rar4;
    uint64_t position = volume->signatureOffset + 7;
    std::vector<uint8_t> header;
    uint64_t dataStart = 0;
    std::string damage;
    Status status = ReadBlock(&reader, position, &header, &dataStart, &damage);
    if (status != Status::ok) return status == Status::damaged ? Status::not_rar : status;
    if (header[2] != BlockArchive || header.size() < 13 || !HeaderCrcMatches(header)) return Status::damaged;
    uint16_t archiveFlags = static_cast<uint16_t>(header[3] | (header[4] << 8));
    volume->isVolume = (archiveFlags & ArchiveVolume) != 0;
    volume->firstVolume = (archiveFlags & ArchiveFirstVolume) != 0;
    volume->newNaming = (archiveFlags & ArchiveNewNaming) != 0;
    volume->solid = (archiveFlags & ArchiveSolid) != 0;
    volume->headersEncrypted = (archiveFlags & ArchiveEncryptedHeaders) != 0;
    if (volume->headersEncrypted) {
        if (!reader.password->given) return Status::need_password;
        reader.encrypted = true;
    }
    position = dataStart;
    bool firstEncrypted = true;
    // Every block moves the position forward by at least seven bytes, so the
    // loop ends at the end of the file whatever the sizes say.
    while (position < source.size) {
        // Some writers leave a few bytes of padding after the last block.
        if (!reader.encrypted && source.size - position < 7) break;
        status = ReadBlock(&reader, position, &header, &dataStart, &damage);
        if (status == Status::wrong_password && !firstEncrypted) status = Status::damaged;
        if (status == Status::damaged) {
            volume->damaged = true;
            volume->damage = damage;
            return Status::ok;
        }
        if (status != Status::ok) return status;
        if (!HeaderCrcMatches(header)) {
            if (reader.encrypted && firstEncrypted) return Status::wrong_password;
            volume->damaged = true;
            volume->damage = "a block header's checksum is wrong";
            return Status::ok;
        }
        firstEncrypted = false;
        uint8_t type = header[2];
        uint16_t flags = static_cast<uint16_t>(header[3] | (header[4] << 8));
        uint64_t dataSize = 0;
        if (type == BlockFile || type == BlockService) {
            RarVolume::Part part;
            if (!ParseFileBlock(header, flags, &part.member, &dataSize)) {
                volume->damaged = true;
                volume->damage = "a file header is cut short";
                return Status::ok;
            }
            if (type == BlockFile) {
                part.splitBefore = (flags & FileSplitBefore) != 0;
                part.splitAfter = (flags & FileSplitAfter) != 0;
                RarSegment segment{volumeIndex, dataStart, dataSize};
                if (dataStart > source.size || dataSize > source.size - dataStart) {
                    part.member.truncated = true;
                    segment.size = dataStart <= source.size ? source.size - dataStart : 0;
                }
                part.member.segments.push_back(segment);
                volume->parts.push_back(part);
            }
        } else if (type == BlockEnd) {
            volume->hasEnd = true;
            volume->moreVolumes = (flags & EndNextVolume) != 0;
            break;
        } else if (type == BlockMarker) {
            volume->damaged = true;
            volume->damage = "a second marker block";
            return Status::ok;
        } else if (flags & BlockLong) {
            if (header.size() < 11) {
                volume->damaged = true;
                volume->damage = "a block header is cut short";
                return Status::ok;
            }
            dataSize = GetLe32(header.data() + 7);
        }
        if (dataStart > source.size || dataSize > source.size - dataStart) {
            if (!(type == BlockFile)) {
                volume->damaged = true;
                volume->damage = "a block's data runs past the end of the file";
            }
            break;
        }
        position = dataStart + dataSize;
    }
    if (!volume->hasEnd && volume->isVolume && !volume->parts.empty() && volume->parts.back().splitAfter)
        volume->moreVolumes = true;
    return Status::ok;
}

}  // namespace rar

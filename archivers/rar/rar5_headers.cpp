// RAR 5: after the 8-byte signature, headers of the form CRC-32, size, type,
// flags, optional extra-area and data sizes (all variable-length numbers),
// the type's fields and the extra records. With encrypted headers each header
// is a 16-byte IV and the header in AES-256-CBC, padded to 16 bytes.
#include <cstring>
#include <vector>

#include "archivers/rar/rar_bytes.h"
#include "archivers/rar/rar_crc32.h"
#include "archivers/rar/rar_headers.h"
#include "archivers/rar/rar_keys.h"

namespace rar {
namespace {

enum HeaderType : uint64_t {
    HeaderMain = 1,
    HeaderFile = 2,
    HeaderService = 3,
    HeaderEncryption = 4,
    HeaderEnd = 5,
};

enum HeaderFlags : uint64_t {
    HasExtra = 0x01,
    HasData = 0x02,
    SplitBefore = 0x08,
    SplitAfter = 0x10,
};

enum FileFlag : uint64_t {
    FileFolder = 0x01,
    FileUnixTime = 0x02,
    FileCrc = 0x04,
    FileSizeUnknown = 0x08,
};

enum ExtraType : uint64_t {
    ExtraEncryption = 1,
    ExtraHash = 2,
    ExtraTime = 3,
    ExtraRedirection = 5,
};

constexpr uint64_t UnixEpochIn100ns = 116444736000000000ull;

struct HeaderReader {
    const RarSource* source;
    bool encrypted = false;
    RarDerivedKey key;
};

// One header: its bytes from the CRC on (decrypted), and where its data begins.
Status ReadHeader(HeaderReader* reader, uint64_t position, std::vector<uint8_t>* header, size_t* fieldsStart,
                  uint64_t* dataStart, std::string* damage) {
    const RarSource& src = *reader->source;
    uint64_t left = src.size - position;
    if (!reader->encrypted) {
        uint8_t start[14];
        size_t take = left < sizeof start ? static_cast<size_t>(left) : sizeof start;
        if (take < 5 || !src.readAt(src.context, position, start, take)) {
            *damage = "a header is cut short";
            return Status::damaged;
        }
        ByteCursor c(start + 4, take - 4);
        uint64_t size = c.Vint();
        if (c.failed || size == 0 || size > MaxHeaderSize || 4 + c.position + size > left) {
            *damage = "a header is cut short or has an impossible size";
            return Status::damaged;
        }
        size_t total = 4 + c.position + static_cast<size_t>(size);
        header->resize(total);
        if (!src.readAt(src.context, position, header->data(), total)) return Status::read_failed;
        *fieldsStart = 4 + c.position;
        *dataStart = position + total;
        return Status::ok;
    }
    if (left < 32) {
        *damage = "an encrypted header is cut short";
        return Status::damaged;
    }
    uint8_t iv[16], first[16];
    if (!src.readAt(src.context, position, iv, 16) || !src.readAt(src.context, position + 16, first, 16))
        return Status::read_failed;
    RarDecryptor decryptor;
    if (!RarStartDecrypt(&decryptor, reader->key.key, 32, iv)) return Status::unsupported;
    Status status = Status::ok;
    if (!RarDecrypt(&decryptor, first, 16)) {
        status = Status::unsupported;
    } else {
        ByteCursor c(first + 4, 12);
        uint64_t size = c.Vint();
        size_t total = 4 + c.position + static_cast<size_t>(size);
        size_t padded = (total + 15) & ~static_cast<size_t>(15);
        if (c.failed || size == 0 || size > MaxHeaderSize || 16 + padded > left) {
            *damage = "an encrypted header has an impossible size";
            status = Status::damaged;
        } else {
            header->resize(padded);
            memcpy(header->data(), first, 16);
            if (padded > 16 && (!src.readAt(src.context, position + 32, header->data() + 16, padded - 16) ||
                                !RarDecrypt(&decryptor, header->data() + 16, padded - 16)))
                status = Status::read_failed;
            header->resize(total);
            *fieldsStart = 4 + c.position;
            *dataStart = position + 16 + padded;
        }
    }
    RarEndDecrypt(&decryptor);
    return status;
}

bool ReadTimeRecord(ByteCursor* c, RarMember* member) {
    uint64_t flags = c->Vint();
    bool unixFormat = (flags & 1) != 0;
    uint64_t times[3] = {};
    bool present[3] = {(flags & 2) != 0, (flags & 4) != 0, (flags & 8) != 0};
    for (int i = 0; i < 3; ++i)
        if (present[i]) times[i] = unixFormat ? c->U32() : c->U64();
    uint32_t nanoseconds = 0;
    if (unixFormat && (flags & 0x10) && present[0]) nanoseconds = c->U32();
    if (c->failed) return false;
    if (present[0]) {
        member->hasTime = true;
        member->timeIsUtc = true;
        if (unixFormat) {
            if (nanoseconds >= 1000000000u) nanoseconds = 0;
            member->fileTimeUtc = times[0] * 10000000ull + UnixEpochIn100ns + nanoseconds / 100;
        } else {
            member->fileTimeUtc = times[0];
        }
    }
    return true;
}

bool ReadEncryptionRecord(ByteCursor* c, RarEncryption* e) {
    uint64_t version = c->Vint();
    uint64_t flags = c->Vint();
    e->encrypted = true;
    e->scheme = version == 0 ? 5 : 0;
    e->kdfCount = c->U8();
    c->Take(e->salt, 16);
    e->saltSize = 16;
    c->Take(e->iv, 16);
    if (flags & 1) {
        uint8_t stored[12];
        c->Take(stored, 12);
        // A check value whose own checksum is wrong is damage, not a verdict on
        // the password: it is not used.
        if (!c->failed && RarCheckValueSound(stored)) {
            e->hasCheck = true;
            memcpy(e->check, stored, 8);
        }
    }
    e->useMac = (flags & 2) != 0;
    return !c->failed;
}

// The extra area of a file header.
bool ReadFileExtra(ByteCursor* c, size_t end, RarMember* member) {
    while (c->position < end && !c->failed) {
        uint64_t size = c->Vint();
        size_t start = c->position;
        if (c->failed || size == 0 || size > end - start) return false;
        ByteCursor record(c->data + start, static_cast<size_t>(size));
        uint64_t type = record.Vint();
        bool ok = true;
        switch (type) {
        case ExtraEncryption: ok = ReadEncryptionRecord(&record, &member->encryption); break;
        case ExtraHash:
            if (record.Vint() == 0) {
                record.Take(member->blake2sp, 32);
                member->hasBlake2sp = !record.failed;
            }
            ok = !record.failed;
            break;
        case ExtraTime: ok = ReadTimeRecord(&record, member); break;
        case ExtraRedirection: {
            uint64_t kind = record.Vint();
            record.Vint();  // Flags: whether the target is a folder.
            uint64_t length = record.Vint();
            if (record.failed || length > record.Left()) return false;
            member->redirectTarget.assign(reinterpret_cast<const char*>(record.data + record.position),
                                          static_cast<size_t>(length));
            switch (kind) {
            case 1: member->redirect = RarRedirect::unix_symlink; break;
            case 2: member->redirect = RarRedirect::windows_symlink; break;
            case 3: member->redirect = RarRedirect::junction; break;
            case 4: member->redirect = RarRedirect::hard_link; break;
            case 5: member->redirect = RarRedirect::file_copy; break;
            default: member->redirect = RarRedirect::unix_symlink; break;  // Unknown kinds are links too.
            }
            break;
        }
        default: break;  // Version, owner and service records change nothing here.
        }
        if (!ok) return false;
        c->position = start + static_cast<size_t>(size);
    }
    return !c->failed;
}

bool ParseFileHeader(ByteCursor* c, size_t extraStart, RarMember* member) {
    uint64_t fileFlags = c->Vint();
    member->unpackedSize = c->Vint();
    member->attributes = static_cast<uint32_t>(c->Vint());
    if (fileFlags & FileUnixTime) {
        uint32_t unixTime = c->U32();
        member->hasTime = true;
        member->timeIsUtc = true;
        member->fileTimeUtc = unixTime * 10000000ull + UnixEpochIn100ns;
    }
    if (fileFlags & FileCrc) {
        member->crc = c->U32();
        member->hasCrc = true;
    }
    uint64_t info = c->Vint();
    member->hostOs = static_cast<unsigned>(c->Vint());
    uint64_t nameLength = c->Vint();
    if (c->failed || nameLength > c->Left() || c->position + nameLength > extraStart) return false;
    member->storedName.assign(reinterpret_cast<const char*>(c->data + c->position), static_cast<size_t>(nameLength));
    c->Skip(nameLength);
    member->nameIsUtf8 = true;
    member->folder = (fileFlags & FileFolder) != 0;
    member->sizeUnknown = (fileFlags & FileSizeUnknown) != 0;
    member->unixAttributes = member->hostOs == 1;
    unsigned version = static_cast<unsigned>(info & 0x3F);
    member->solid = ((info >> 6) & 1) != 0;
    member->method = static_cast<unsigned>((info >> 7) & 7);
    if (version == 0) {
        member->unpackVersion = 50;
        member->windowSize = 0x20000ull << ((info >> 10) & 0xF);
    } else if (version == 1) {
        member->unpackVersion = 70;
        uint64_t base = 0x20000ull << ((info >> 10) & 0x1F);
        member->windowSize = base + base / 32 * ((info >> 15) & 0x1F);
    } else {
        member->unpackVersion = 99;
    }
    if (member->unixAttributes && (member->attributes & 0xF000) == 0xA000 && member->redirect == RarRedirect::none)
        member->redirect = RarRedirect::unix_symlink;
    return !c->failed;
}

}  // namespace

Status ReadRar5Volume(const RarSource& source, size_t volumeIndex, const RarPassword* password, RarKeyCache* keys,
                      RarVolume* volume) {
    volume->format = RarFormat::rar5;
    HeaderReader reader{&source};
    uint64_t position = volume->signatureOffset + 8;
    std::vector<uint8_t> header;
    bool sawMain = false;
    bool first = true;
    Status result = Status::ok;
    while (position < source.size) {
        size_t fieldsStart = 0;
        uint64_t dataStart = 0;
        std::string damage;
        Status status = ReadHeader(&reader, position, &header, &fieldsStart, &dataStart, &damage);
        if (status == Status::damaged && !sawMain) {
            result = first ? Status::not_rar : Status::damaged;
            break;
        }
        if (status == Status::damaged) {
            volume->damaged = true;
            volume->damage = damage;
            break;
        }
        if (status != Status::ok) {
            result = status;
            break;
        }
        if (Crc32(0, header.data() + 4, header.size() - 4) != GetLe32(header.data())) {
            if (reader.encrypted && !sawMain) {
                result = Status::wrong_password;
                break;
            }
            if (!sawMain) {
                result = Status::damaged;
                break;
            }
            volume->damaged = true;
            volume->damage = "a header's checksum is wrong";
            break;
        }
        first = false;
        ByteCursor c(header.data() + fieldsStart, header.size() - fieldsStart);
        uint64_t type = c.Vint();
        uint64_t flags = c.Vint();
        uint64_t extraSize = flags & HasExtra ? c.Vint() : 0;
        uint64_t dataSize = flags & HasData ? c.Vint() : 0;
        if (c.failed || extraSize > c.size - c.position) {
            volume->damaged = true;
            volume->damage = "a header's fields do not fit it";
            break;
        }
        size_t extraStart = c.size - static_cast<size_t>(extraSize);
        bool stop = false;
        switch (type) {
        case HeaderEncryption: {
            if (sawMain || reader.encrypted) {
                volume->damaged = true;
                volume->damage = "an encryption header in the wrong place";
                stop = true;
                break;
            }
            uint64_t version = c.Vint();
            uint64_t encryptionFlags = c.Vint();
            unsigned kdfCount = c.U8();
            uint8_t salt[16], stored[12];
            c.Take(salt, 16);
            bool hasCheck = (encryptionFlags & 1) != 0;
            if (hasCheck) c.Take(stored, 12);
            stop = true;
            if (c.failed) {
                result = Status::damaged;
                break;
            }
            if (version != 0 || kdfCount > MaxKdfCount) {
                result = Status::unsupported;
                break;
            }
            volume->headersEncrypted = true;
            if (!password || !password->given) {
                result = Status::need_password;
                break;
            }
            const RarDerivedKey* key = RarKeyFor(keys, *password, 5, salt, 16, kdfCount);
            if (!key) {
                result = Status::unsupported;
                break;
            }
            if (hasCheck && RarCheckValueSound(stored) && memcmp(key->check, stored, 8) != 0) {
                result = Status::wrong_password;
                break;
            }
            reader.key = *key;
            reader.encrypted = true;
            stop = false;
            break;
        }
        case HeaderMain: {
            uint64_t archiveFlags = c.Vint();
            if (archiveFlags & 2) volume->volumeNumber = c.Vint();
            volume->isVolume = (archiveFlags & 1) != 0;
            volume->firstVolume = volume->isVolume && !(archiveFlags & 2);
            volume->solid = (archiveFlags & 4) != 0;
            volume->newNaming = true;
            sawMain = true;
            break;
        }
        case HeaderFile:
        case HeaderService: {
            if (!sawMain) {
                result = Status::damaged;
                stop = true;
                break;
            }
            RarVolume::Part part;
            if (!ParseFileHeader(&c, extraStart, &part.member) || c.position > extraStart) {
                volume->damaged = true;
                volume->damage = "a file header's fields do not fit it";
                stop = true;
                break;
            }
            c.position = extraStart;
            if (!ReadFileExtra(&c, c.size, &part.member)) {
                volume->damaged = true;
                volume->damage = "a file header's extra records do not fit it";
                stop = true;
                break;
            }
            if (type == HeaderService) break;  // Comments, quick-open data, streams, recovery: passed over.
            part.member.packedSize = dataSize;
            part.splitBefore = (flags & SplitBefore) != 0;
            part.splitAfter = (flags & SplitAfter) != 0;
            RarSegment segment{volumeIndex, dataStart, dataSize};
            if (dataStart > source.size || dataSize > source.size - dataStart) {
                part.member.truncated = true;
                segment.size = dataStart <= source.size ? source.size - dataStart : 0;
            }
            part.member.segments.push_back(segment);
            volume->parts.push_back(part);
            break;
        }
        case HeaderEnd: {
            uint64_t endFlags = c.Vint();
            volume->hasEnd = true;
            volume->moreVolumes = (endFlags & 1) != 0;
            stop = true;
            break;
        }
        default: break;  // Unknown headers are passed over with their data.
        }
        if (stop) break;
        if (dataStart > source.size || dataSize > source.size - dataStart) {
            if (type != HeaderFile) {
                volume->damaged = true;
                volume->damage = "a header's data runs past the end of the file";
            }
            break;
        }
        position = dataStart + dataSize;
    }
    RarWipe(&reader.key, sizeof reader.key);
    if (result == Status::ok && !sawMain) result = first ? Status::not_rar : Status::damaged;
    if (result == Status::ok && !volume->hasEnd && volume->isVolume && !volume->parts.empty() &&
        volume->parts.back().splitAfter)
        volume->moreVolumes = true;
    return result;
}

}  // namespace rar

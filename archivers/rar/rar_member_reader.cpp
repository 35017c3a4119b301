#include "archivers/rar/rar_member_reader.h"

#include <cstring>
#include <new>

#include "archivers/rar/rar5_unpack.h"
#include "archivers/rar/rar_blake2sp.h"
#include "archivers/rar/rar_crc32.h"
#include "archivers/rar/rar_crypto.h"
#include "archivers/rar/rar_keys.h"
#include "archivers/rar/rar_legacy_bridge.h"

namespace rar {

struct RarDecoders {
    Rar5Unpacker* rar5 = nullptr;
    RarLegacyDecoder* legacy = nullptr;
    bool solidReady = false;       // The last decoded member of the stream ended cleanly.
    int solidFamily = 0;           // 5 or the legacy method version of that member.
};

RarDecoders* RarCreateDecoders() { return new (std::nothrow) RarDecoders; }

void RarDestroyDecoders(RarDecoders* decoders) {
    if (!decoders) return;
    DestroyRar5Unpacker(decoders->rar5);
    RarDestroyLegacyDecoder(decoders->legacy);
    delete decoders;
}

void RarBreakSolidStream(RarDecoders* decoders) {
    if (decoders) decoders->solidReady = false;
}

bool RarMemberFeedsSolidStream(const RarMember& member, bool solidArchive) {
    return solidArchive && !member.folder && member.method != 0;
}

namespace {

// The packed bytes of a member: its segments in order, decrypted when needed.
struct PackedStream {
    const std::vector<RarSource>* sources = nullptr;
    const RarMember* member = nullptr;
    size_t segment = 0;
    uint64_t segmentOffset = 0;
    bool readFailed = false;
    bool decrypting = false;
    RarDecryptor decryptor;
    uint8_t buffer[64 * 1024];
    size_t bufferStart = 0, bufferEnd = 0;
};

// Raw bytes from the segments.
size_t ReadRaw(PackedStream* s, uint8_t* out, size_t size) {
    size_t done = 0;
    while (done < size && s->segment < s->member->segments.size()) {
        const RarSegment& seg = s->member->segments[s->segment];
        if (s->segmentOffset >= seg.size) {
            ++s->segment;
            s->segmentOffset = 0;
            continue;
        }
        if (seg.volume >= s->sources->size()) {
            s->readFailed = true;
            break;
        }
        const RarSource& src = (*s->sources)[seg.volume];
        uint64_t left = seg.size - s->segmentOffset;
        size_t take = size - done < left ? size - done : static_cast<size_t>(left);
        if (!src.readAt(src.context, seg.offset + s->segmentOffset, out + done, take)) {
            s->readFailed = true;
            break;
        }
        done += take;
        s->segmentOffset += take;
    }
    return done;
}

size_t ReadPacked(void* context, uint8_t* out, size_t size) {
    PackedStream* s = static_cast<PackedStream*>(context);
    if (!s->decrypting) return ReadRaw(s, out, size);
    if (s->bufferStart == s->bufferEnd) {
        size_t got = ReadRaw(s, s->buffer, sizeof s->buffer);
        got &= ~static_cast<size_t>(15);  // A ragged tail cannot be decrypted; the data ends there.
        if (got == 0 || !RarDecrypt(&s->decryptor, s->buffer, got)) return 0;
        s->bufferStart = 0;
        s->bufferEnd = got;
    }
    size_t take = s->bufferEnd - s->bufferStart;
    if (take > size) take = size;
    memcpy(out, s->buffer + s->bufferStart, take);
    s->bufferStart += take;
    return take;
}

// Counts and checksums what the decoder produces on its way to the sink.
struct CheckingSink {
    ByteSink next;
    uint64_t count = 0;
    uint64_t limit = 0;   // Stored data beyond the size (cipher padding) is dropped.
    uint32_t crc = 0;
    bool hashing = false;
    Blake2spState blake;
};

bool CheckAndPass(void* context, const uint8_t* data, size_t size) {
    CheckingSink* s = static_cast<CheckingSink*>(context);
    if (s->count + size > s->limit) size = static_cast<size_t>(s->limit - s->count);
    if (size == 0) return true;
    s->count += size;
    s->crc = Crc32(s->crc, data, size);
    if (s->hashing) Blake2spUpdate(&s->blake, data, size);
    return s->next.write(s->next.context, data, size);
}

MemberResult FromUnpack(UnpackResult result) {
    switch (result) {
    case UnpackResult::ok: return MemberResult::ok;
    case UnpackResult::damaged: return MemberResult::damaged;
    case UnpackResult::stopped: return MemberResult::stopped;
    case UnpackResult::out_of_memory: return MemberResult::out_of_memory;
    case UnpackResult::unsupported: return MemberResult::unsupported;
    }
    return MemberResult::damaged;
}

MemberResult Copy(const ByteSource& source, const ByteSink& sink) {
    uint8_t chunk[64 * 1024];
    for (;;) {
        size_t got = source.read(source.context, chunk, sizeof chunk);
        if (got == 0) return MemberResult::ok;
        if (!sink.write(sink.context, chunk, got)) return MemberResult::stopped;
    }
}

}  // namespace

MemberResult RarReadMember(const std::vector<RarSource>& sources, const RarMember& member, bool solidArchive,
                           const RarPassword* password, RarKeyCache* keys, RarDecoders* decoders, ByteSink sink,
                           std::string* detail) {
    const bool compressed = !member.folder && member.method != 0;
    const bool solidContinuation = compressed && member.solid && solidArchive;
    const bool streamWasReady = decoders->solidReady;
    if (compressed && solidArchive) decoders->solidReady = false;  // Until this member ends cleanly.
    if (member.continuesBefore || member.continuesAfter) {
        *detail = "part of the data is in a volume that is missing";
        return MemberResult::missing_volume;
    }
    if (member.truncated) {
        *detail = "the data runs past the end of the archive";
        return MemberResult::damaged;
    }
    if (member.method > 5 || member.unpackVersion == 99) {
        *detail = "an unknown compression method";
        return MemberResult::unsupported;
    }
    const int family = member.unpackVersion >= 50 ? 5 : static_cast<int>(member.unpackVersion);
    if (solidContinuation && (!streamWasReady || decoders->solidFamily != family)) {
        *detail = "the member before it in the solid archive could not be decoded";
        return MemberResult::damaged;
    }

    PackedStream* stream = new (std::nothrow) PackedStream;
    if (!stream) return MemberResult::out_of_memory;
    stream->sources = &sources;
    stream->member = &member;
    RarDerivedKey keyCopy;
    const RarEncryption& e = member.encryption;
    if (e.encrypted) {
        if (e.scheme == 0) {
            delete stream;
            *detail = "the encryption of RAR 1.5 and 2.0 is not supported";
            return MemberResult::unsupported;
        }
        if (!password || !password->given) {
            delete stream;
            return MemberResult::need_password;
        }
        const RarDerivedKey* key = RarKeyFor(keys, *password, e.scheme, e.salt, e.saltSize, e.kdfCount);
        if (!key) {
            delete stream;
            if (e.scheme == 3 && password->utf16.size() > MaxRar3PasswordLength) {
                *detail = "passwords of more than 28 characters are not supported for this archive";
                return MemberResult::unsupported;
            }
            *detail = "the key cannot be derived";
            return MemberResult::unsupported;
        }
        keyCopy = *key;
        if (e.scheme == 5 && e.hasCheck && memcmp(keyCopy.check, e.check, 8) != 0) {
            RarWipe(&keyCopy, sizeof keyCopy);
            delete stream;
            return MemberResult::wrong_password;
        }
        const uint8_t* iv = e.scheme == 5 ? e.iv : keyCopy.iv;
        if (!RarStartDecrypt(&stream->decryptor, keyCopy.key, keyCopy.keySize, iv)) {
            RarWipe(&keyCopy, sizeof keyCopy);
            delete stream;
            *detail = "the cipher is not available";
            return MemberResult::unsupported;
        }
        stream->decrypting = true;
    }

    CheckingSink* checking = new (std::nothrow) CheckingSink;
    if (!checking) {
        RarEndDecrypt(&stream->decryptor);
        delete stream;
        return MemberResult::out_of_memory;
    }
    checking->next = sink;
    checking->limit = member.sizeUnknown ? ~0ull : member.unpackedSize;
    checking->hashing = member.hasBlake2sp;
    if (checking->hashing) Blake2spInit(&checking->blake);
    ByteSource source{stream, ReadPacked};
    ByteSink checked{checking, CheckAndPass};

    MemberResult result = MemberResult::ok;
    if (member.folder) {
        result = MemberResult::ok;
    } else if (member.method == 0) {
        result = Copy(source, checked);
    } else if (family == 5) {
        if (!decoders->rar5) decoders->rar5 = CreateRar5Unpacker();
        if (!decoders->rar5) {
            result = MemberResult::out_of_memory;
        } else {
            result = FromUnpack(Rar5Unpack(decoders->rar5, member.windowSize, member.unpackVersion == 70, source,
                                           checked, member.unpackedSize, !member.sizeUnknown, solidContinuation));
            if (result == MemberResult::out_of_memory)
                *detail = "the dictionary is larger than this library accepts";
        }
    } else {
        result = FromUnpack(RarLegacyUnpack(&decoders->legacy, member.unpackVersion, member.windowSize, source,
                                            checked, member.unpackedSize, solidContinuation));
        if (result == MemberResult::unsupported) *detail = "this compression version is not supported";
    }
    if (stream->readFailed && (result == MemberResult::ok || result == MemberResult::damaged)) {
        result = MemberResult::read_failed;
        *detail = "the archive cannot be read";
    }
    if (result == MemberResult::ok && !member.sizeUnknown && checking->count != member.unpackedSize) {
        result = MemberResult::damaged;
        *detail = "the data ends before the member's size";
    }
    if (result == MemberResult::ok) {
        if (compressed && solidArchive) {
            decoders->solidReady = true;
            decoders->solidFamily = family;
        }
        bool sound = true;
        if (member.hasBlake2sp) {
            uint8_t digest[32];
            Blake2spFinal(&checking->blake, digest);
            if (e.encrypted && e.useMac) RarKeyedHash(keyCopy.hashKey, digest, digest);
            sound = memcmp(digest, member.blake2sp, 32) == 0;
        } else if (member.hasCrc) {
            uint32_t crc = checking->crc;
            if (e.encrypted && e.useMac) crc = RarKeyedCrc(keyCopy.hashKey, crc);
            sound = crc == member.crc;
        }
        if (!sound) {
            result = MemberResult::bad_checksum;
            *detail = member.hasBlake2sp ? "the BLAKE2sp hash does not match" : "the CRC does not match";
        }
    } else if (result == MemberResult::damaged && detail->empty()) {
        *detail = "the compressed data is damaged";
    }
    RarWipe(&keyCopy, sizeof keyCopy);
    RarEndDecrypt(&stream->decryptor);
    RarWipe(stream->buffer, sizeof stream->buffer);
    delete stream;
    delete checking;
    return result;
}

}  // namespace rar

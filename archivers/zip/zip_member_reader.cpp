#include "archivers/zip/zip_member_reader.h"

#include <zlib.h>

#include <cstring>
#include <vector>

#include "archivers/zip/zip_crypto.h"

namespace {

constexpr size_t ReadChunk = 256 * 1024;

bool CheckByteMatches(const ZipMember& member, uint8_t checkByte) {
    // The check byte is the CRC's high byte, or the DOS time's high byte when the
    // writer streamed the member (data descriptor); accept either, as writers
    // differ, and leave the final word to the CRC.
    return checkByte == static_cast<uint8_t>(member.crc >> 24) ||
           ((member.flags & FlagDataDescriptor) && checkByte == static_cast<uint8_t>(member.dosTime >> 8));
}

// State of one member being decoded: the input window over the archive, the
// cipher and the inflater.
struct MemberDecoder {
    ZipFile* file;
    uint64_t remaining;  // Compressed bytes still to read.
    bool encrypted;
    ZipCryptoKeys keys;
    std::vector<uint8_t> input;
};

bool ReadCompressed(MemberDecoder* decoder, size_t* got) {
    size_t length = decoder->remaining < ReadChunk ? static_cast<size_t>(decoder->remaining) : ReadChunk;
    if (!ReadExactly(decoder->file, decoder->input.data(), length)) return false;
    if (decoder->encrypted) ZipCryptoDecrypt(&decoder->keys, decoder->input.data(), length);
    decoder->remaining -= length;
    *got = length;
    return true;
}

}  // namespace

bool PasswordMatches(ZipFile* file, uint64_t dataStart, const ZipMember& member, const char* password) {
    if (member.compressedSize < ZipCryptoHeaderSize) return false;
    uint8_t header[ZipCryptoHeaderSize];
    if (!ReadAt(file, dataStart, header, sizeof header)) return false;
    ZipCryptoKeys keys;
    ZipCryptoInit(&keys, password, strlen(password));
    ZipCryptoDecrypt(&keys, header, sizeof header);
    bool matches = CheckByteMatches(member, header[ZipCryptoHeaderSize - 1]);
    WipeSecret(&keys, sizeof keys);
    return matches;
}

MemberResult ReadMemberData(ZipFile* file, uint64_t dataStart, const ZipMember& member,
                            const char* password, MemberSink sink, void* context, std::string* detail) {
    if (member.method != MethodStored && member.method != MethodDeflated) {
        *detail = "unsupported compression method " + std::to_string(member.method);
        return MemberResult::UnsupportedMethod;
    }
    MemberDecoder decoder;
    decoder.file = file;
    decoder.remaining = member.compressedSize;
    decoder.encrypted = member.IsEncrypted();
    decoder.input.resize(ReadChunk);
    if (!SeekTo(file, dataStart)) return MemberResult::ReadFailed;
    if (decoder.encrypted) {
        if (!password || member.compressedSize < ZipCryptoHeaderSize) {
            *detail = "password needed";
            return MemberResult::WrongPassword;
        }
        uint8_t header[ZipCryptoHeaderSize];
        if (!ReadExactly(file, header, sizeof header)) return MemberResult::ReadFailed;
        ZipCryptoInit(&decoder.keys, password, strlen(password));
        ZipCryptoDecrypt(&decoder.keys, header, sizeof header);
        decoder.remaining -= ZipCryptoHeaderSize;
        if (!CheckByteMatches(member, header[ZipCryptoHeaderSize - 1])) {
            WipeSecret(&decoder.keys, sizeof decoder.keys);
            *detail = "wrong password";
            return MemberResult::WrongPassword;
        }
    }

    uint32_t crc = static_cast<uint32_t>(crc32(0, nullptr, 0));
    uint64_t produced = 0;
    MemberResult result = MemberResult::Ok;
    if (member.method == MethodStored) {
        if (decoder.remaining != member.uncompressedSize) {
            *detail = "stored member sizes disagree";
            result = MemberResult::Damaged;
        }
        while (result == MemberResult::Ok && decoder.remaining > 0) {
            size_t got = 0;
            if (!ReadCompressed(&decoder, &got)) {
                result = MemberResult::ReadFailed;
                break;
            }
            crc = static_cast<uint32_t>(crc32(crc, decoder.input.data(), static_cast<uInt>(got)));
            produced += got;
            if (!sink(context, decoder.input.data(), got)) result = MemberResult::WriteFailed;
        }
    } else {
        z_stream stream;
        memset(&stream, 0, sizeof stream);
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return MemberResult::Damaged;
        std::vector<uint8_t> output(ReadChunk);
        bool finished = false;
        while (result == MemberResult::Ok && !finished) {
            if (stream.avail_in == 0) {
                if (decoder.remaining == 0) {
                    *detail = "compressed data ends early";
                    result = MemberResult::Damaged;
                    break;
                }
                size_t got = 0;
                if (!ReadCompressed(&decoder, &got)) {
                    result = MemberResult::ReadFailed;
                    break;
                }
                stream.next_in = decoder.input.data();
                stream.avail_in = static_cast<uInt>(got);
            }
            stream.next_out = output.data();
            stream.avail_out = static_cast<uInt>(output.size());
            int status = inflate(&stream, Z_NO_FLUSH);
            size_t length = output.size() - stream.avail_out;
            if (status == Z_STREAM_END) {
                finished = true;
            } else if (status != Z_OK && status != Z_BUF_ERROR) {
                *detail = "compressed data damaged";
                result = MemberResult::Damaged;
            } else if (status == Z_BUF_ERROR && length == 0 && stream.avail_in != 0) {
                *detail = "compressed data damaged";
                result = MemberResult::Damaged;
            }
            if (length > 0) {
                // Never more than the recorded size: a lying header must not make
                // the output grow without end.
                if (length > member.uncompressedSize - produced) {
                    *detail = "member is larger than recorded";
                    result = MemberResult::Damaged;
                    break;
                }
                crc = static_cast<uint32_t>(crc32(crc, output.data(), static_cast<uInt>(length)));
                produced += length;
                if (result == MemberResult::Ok && !sink(context, output.data(), length))
                    result = MemberResult::WriteFailed;
            }
        }
        inflateEnd(&stream);
    }
    if (decoder.encrypted) WipeSecret(&decoder.keys, sizeof decoder.keys);
    // Data that does not decode under a password that passed the check byte is
    // most likely a wrong password, not damage.
    if (decoder.encrypted && result == MemberResult::Damaged) {
        *detail = "wrong password (or damaged data)";
        return MemberResult::WrongPassword;
    }
    if (result != MemberResult::Ok) return result;
    if (produced != member.uncompressedSize) {
        *detail = "member size does not match";
        return MemberResult::Damaged;
    }
    if (crc != member.crc) {
        *detail = "CRC error";
        return decoder.encrypted ? MemberResult::WrongPassword : MemberResult::Damaged;
    }
    return MemberResult::Ok;
}

#include "archivers/zip/zip_member_reader.h"

#include <zlib.h>

#include <cstring>
#include <vector>

#include "archivers/zip/zip_aes.h"
#include "archivers/zip/zip_crypto.h"
#include "archivers/zip/zip_inflate64.h"

namespace {

constexpr size_t ReadChunk = 256 * 1024;
constexpr size_t SmallestChunk = 4096;

// A buffer no larger than the member needs: an archive of many small files
// would otherwise allocate and clear half a megabyte for each of them.
size_t ChunkFor(uint64_t bytes) {
    if (bytes < SmallestChunk) return SmallestChunk;
    return bytes < ReadChunk ? static_cast<size_t>(bytes) : ReadChunk;
}
constexpr uint16_t FlagStrongEncryption = 0x0040;

bool CheckByteMatches(const ZipMember& member, uint8_t checkByte) {
    // The check byte is the CRC's high byte, or the DOS time's high byte when the
    // writer streamed the member (data descriptor); accept either, as writers
    // differ, and leave the final word to the CRC.
    return checkByte == static_cast<uint8_t>(member.crc >> 24) ||
           ((member.flags & FlagDataDescriptor) && checkByte == static_cast<uint8_t>(member.dosTime >> 8));
}

bool AesRecordOf(const ZipMember& member, ZipAesRecord* record) {
    return FindZipAesRecord(reinterpret_cast<const uint8_t*>(member.centralExtra.data()), member.centralExtra.size(),
                            record);
}

const char* MethodName(uint16_t method) {
    switch (method) {
    case 1: return "Shrink";
    case 6: return "Implode";
    case 12: return "BZip2";
    case 14: return "LZMA";
    case 93: return "Zstandard";
    case 95: return "XZ";
    case 98: return "PPMd";
    default: return nullptr;
    }
}

// WinZip AES keys come from the password's UTF-8 bytes; the dialog gives the
// ANSI bytes, so those are converted first. Archives whose writer took the
// ANSI bytes as they are still open: that form is tried second.
std::vector<std::string> AesPasswordForms(const char* password) {
    std::vector<std::string> forms;
    std::string typed = password;
    int wideLength = MultiByteToWideChar(CP_ACP, 0, typed.data(), static_cast<int>(typed.size()), nullptr, 0);
    if (wideLength > 0) {
        std::wstring wide(wideLength, L'\0');
        MultiByteToWideChar(CP_ACP, 0, typed.data(), static_cast<int>(typed.size()), &wide[0], wideLength);
        int utf8Length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
        if (utf8Length > 0) {
            std::string utf8(utf8Length, '\0');
            WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, &utf8[0], utf8Length, nullptr, nullptr);
            forms.push_back(utf8);
            WipeSecret(&utf8[0], utf8.size());
        }
        WipeSecret(&wide[0], wide.size() * sizeof(wchar_t));
    }
    if (forms.empty() || forms[0] != typed) forms.push_back(typed);
    WipeSecret(&typed[0], typed.size());
    return forms;
}

void WipeForms(std::vector<std::string>* forms) {
    for (std::string& form : *forms)
        if (!form.empty()) WipeSecret(&form[0], form.size());
}

// State of one member being decoded: the input window over the archive, the
// cipher and the check of what comes out.
struct MemberDecoder {
    ArcFile* file = nullptr;
    uint64_t remaining = 0;  // Compressed (encrypted) bytes still to read, without headers and codes.
    bool traditional = false;
    ZipCryptoKeys keys = {};
    ZipAesStream* aes = nullptr;
    bool readFailed = false;
    std::vector<uint8_t> input;

    // The output side: never more than the recorded size; CRC of what went out.
    MemberSink sink = nullptr;
    void* context = nullptr;
    uint64_t limit = 0;
    uint64_t produced = 0;
    bool crcKept = true;  // AE-2 members have no CRC to compare.
    uint32_t crc = 0;
    MemberResult outcome = MemberResult::Ok;
    std::string* detail = nullptr;
};

bool ReadCompressed(MemberDecoder* decoder, uint8_t* buffer, size_t capacity, size_t* got) {
    size_t length = decoder->remaining < capacity ? static_cast<size_t>(decoder->remaining) : capacity;
    if (!ArcReadExactly(decoder->file, buffer, length)) {
        decoder->readFailed = true;
        return false;
    }
    if (decoder->traditional) ZipCryptoDecrypt(&decoder->keys, buffer, length);
    if (decoder->aes && !ZipAesDecrypt(decoder->aes, buffer, length)) {
        decoder->readFailed = true;
        return false;
    }
    decoder->remaining -= length;
    *got = length;
    return true;
}

bool Deliver(MemberDecoder* decoder, const uint8_t* data, size_t length) {
    // A lying header must not make the output grow without end.
    if (length > decoder->limit - decoder->produced) {
        *decoder->detail = "member is larger than recorded";
        decoder->outcome = MemberResult::Damaged;
        return false;
    }
    if (decoder->crcKept) decoder->crc = static_cast<uint32_t>(crc32(decoder->crc, data, static_cast<uInt>(length)));
    decoder->produced += length;
    if (!decoder->sink(decoder->context, data, length)) {
        *decoder->detail = "the output cannot be written (disk full?)";
        decoder->outcome = MemberResult::WriteFailed;
        return false;
    }
    return true;
}

MemberResult CopyStored(MemberDecoder* decoder) {
    if (decoder->remaining != decoder->limit) {
        *decoder->detail = "stored member sizes disagree";
        return MemberResult::Damaged;
    }
    while (decoder->remaining > 0) {
        size_t got = 0;
        if (!ReadCompressed(decoder, decoder->input.data(), decoder->input.size(), &got)) return MemberResult::ReadFailed;
        if (!Deliver(decoder, decoder->input.data(), got)) return decoder->outcome;
    }
    return MemberResult::Ok;
}

MemberResult InflateWithZlib(MemberDecoder* decoder) {
    z_stream stream;
    memset(&stream, 0, sizeof stream);
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return MemberResult::Damaged;
    // One byte more than the member's size, so that output beyond it shows.
    std::vector<uint8_t> output(ChunkFor(decoder->limit < ReadChunk ? decoder->limit + 1 : ReadChunk));
    MemberResult result = MemberResult::Ok;
    for (bool finished = false; result == MemberResult::Ok && !finished;) {
        if (stream.avail_in == 0) {
            if (decoder->remaining == 0) {
                *decoder->detail = "compressed data ends early";
                result = MemberResult::Damaged;
                break;
            }
            size_t got = 0;
            if (!ReadCompressed(decoder, decoder->input.data(), decoder->input.size(), &got)) {
                result = MemberResult::ReadFailed;
                break;
            }
            stream.next_in = decoder->input.data();
            stream.avail_in = static_cast<uInt>(got);
        }
        stream.next_out = output.data();
        stream.avail_out = static_cast<uInt>(output.size());
        int status = inflate(&stream, Z_NO_FLUSH);
        size_t length = output.size() - stream.avail_out;
        if (status == Z_STREAM_END) {
            finished = true;
        } else if ((status != Z_OK && status != Z_BUF_ERROR) ||
                   (status == Z_BUF_ERROR && length == 0 && stream.avail_in != 0)) {
            *decoder->detail = "compressed data damaged";
            result = MemberResult::Damaged;
        }
        if (length > 0 && !Deliver(decoder, output.data(), length)) result = decoder->outcome;
    }
    inflateEnd(&stream);
    return result;
}

size_t Inflate64Input(void* context, uint8_t* buffer, size_t capacity) {
    MemberDecoder* decoder = static_cast<MemberDecoder*>(context);
    size_t got = 0;
    if (decoder->remaining == 0 || !ReadCompressed(decoder, buffer, capacity, &got)) return 0;
    return got;
}

bool Inflate64Output(void* context, const uint8_t* data, size_t length) {
    return Deliver(static_cast<MemberDecoder*>(context), data, length);
}

MemberResult InflateDeflate64(MemberDecoder* decoder) {
    const char* problem = nullptr;
    Inflate64Result result = Inflate64(Inflate64Input, decoder, Inflate64Output, decoder, &problem);
    if (decoder->readFailed) return MemberResult::ReadFailed;
    switch (result) {
    case Inflate64Result::Ok: return MemberResult::Ok;
    case Inflate64Result::WriteStopped: return decoder->outcome;
    case Inflate64Result::OutOfMemory:
        *decoder->detail = "not enough memory for Deflate64";
        return MemberResult::Damaged;
    default:
        *decoder->detail = std::string("compressed data damaged (") + (problem ? problem : "Deflate64") + ")";
        return MemberResult::Damaged;
    }
}

// Sets up the AES stream after reading salt and verifier; the remaining count
// then excludes them and the authentication code at the end.
MemberResult BeginAes(MemberDecoder* decoder, const ZipAesRecord& record, const char* password,
                      std::string* detail) {
    size_t header = ZipAesSaltSize(record) + AesVerifierSize;
    if (decoder->remaining < ZipAesOverhead(record)) {
        *detail = "encrypted data too short";
        return MemberResult::Damaged;
    }
    uint8_t saltAndVerifier[16 + AesVerifierSize];
    if (!ArcReadExactly(decoder->file, saltAndVerifier, header)) return MemberResult::ReadFailed;
    decoder->remaining -= ZipAesOverhead(record);
    std::vector<std::string> forms = AesPasswordForms(password);
    ZipAesOpen opened = ZipAesOpen::WrongPassword;
    for (const std::string& form : forms) {
        opened = ZipAesBegin(record, form.data(), form.size(), saltAndVerifier, &decoder->aes);
        if (opened != ZipAesOpen::WrongPassword) break;
    }
    WipeForms(&forms);
    if (opened == ZipAesOpen::CryptoMissing) {
        *detail = "the AES library cannot be started";
        return MemberResult::UnsupportedMethod;
    }
    if (opened == ZipAesOpen::WrongPassword) {
        *detail = "wrong password";
        return MemberResult::WrongPassword;
    }
    return MemberResult::Ok;
}

// The authentication code covers every encrypted byte, also any the
// decompressor left unread, so those are read through the cipher first.
MemberResult CheckAuthentication(MemberDecoder* decoder, std::string* detail) {
    while (decoder->remaining > 0) {
        size_t got = 0;
        if (!ReadCompressed(decoder, decoder->input.data(), decoder->input.size(), &got)) return MemberResult::ReadFailed;
    }
    uint8_t code[AesAuthenticationSize];
    if (!ArcReadExactly(decoder->file, code, sizeof code)) return MemberResult::ReadFailed;
    if (!ZipAesAuthentic(decoder->aes, code)) {
        *detail = "authentication failed: the encrypted data is damaged";
        return MemberResult::Damaged;
    }
    return MemberResult::Ok;
}

}  // namespace

uint16_t CompressionMethodOf(const ZipMember& member) {
    ZipAesRecord record;
    if (member.method == MethodAes && AesRecordOf(member, &record)) return record.method;
    return member.method;
}

bool UsesTraditionalEncryption(const ZipMember& member) {
    return member.IsEncrypted() && member.method != MethodAes && !(member.flags & FlagStrongEncryption);
}

bool PasswordMatches(ArcFile* file, uint64_t dataStart, const ZipMember& member, const char* password) {
    ZipAesRecord record;
    if (member.method == MethodAes) {
        if (!AesRecordOf(member, &record) || member.compressedSize < ZipAesOverhead(record)) return false;
        uint8_t saltAndVerifier[16 + AesVerifierSize];
        if (!ArcReadAt(file, dataStart, saltAndVerifier, ZipAesSaltSize(record) + AesVerifierSize)) return false;
        std::vector<std::string> forms = AesPasswordForms(password);
        bool matches = false;
        for (const std::string& form : forms)
            matches = matches || ZipAesPasswordMatches(record, form.data(), form.size(), saltAndVerifier);
        WipeForms(&forms);
        return matches;
    }
    if (member.compressedSize < ZipCryptoHeaderSize) return false;
    uint8_t header[ZipCryptoHeaderSize];
    if (!ArcReadAt(file, dataStart, header, sizeof header)) return false;
    ZipCryptoKeys keys;
    ZipCryptoInit(&keys, password, strlen(password));
    ZipCryptoDecrypt(&keys, header, sizeof header);
    bool matches = CheckByteMatches(member, header[ZipCryptoHeaderSize - 1]);
    WipeSecret(&keys, sizeof keys);
    return matches;
}

bool MemberMethodSupported(const ZipMember& member, std::string* detail) {
    ZipAesRecord aes;
    if (member.method == MethodAes && !AesRecordOf(member, &aes)) {
        *detail = "AES encryption record missing or unknown";
        return false;
    }
    if (member.IsEncrypted() && (member.flags & FlagStrongEncryption)) {
        *detail = "PKWARE strong encryption is not supported";
        return false;
    }
    uint16_t method = CompressionMethodOf(member);
    if (method != MethodStored && method != MethodDeflated && method != MethodDeflate64) {
        const char* name = MethodName(method);
        *detail = "unsupported compression method " + std::to_string(method) + (name ? std::string(" (") + name + ")" : "");
        return false;
    }
    return true;
}

MemberResult ReadMemberData(ArcFile* file, uint64_t dataStart, const ZipMember& member,
                            const char* password, MemberSink sink, void* context, std::string* detail) {
    if (!MemberMethodSupported(member, detail)) return MemberResult::UnsupportedMethod;
    ZipAesRecord aes;
    bool isAes = member.method == MethodAes && AesRecordOf(member, &aes);
    uint16_t method = CompressionMethodOf(member);
    // AE-2 leaves the CRC at 0: the authentication code stands in for it.
    bool crcKept = !isAes || aes.version == 1;
    MemberDecoder decoder;
    decoder.crcKept = crcKept;
    decoder.file = file;
    decoder.remaining = member.compressedSize;
    decoder.traditional = !isAes && member.IsEncrypted();
    decoder.input.resize(ChunkFor(member.compressedSize));
    decoder.sink = sink;
    decoder.context = context;
    decoder.limit = member.uncompressedSize;
    decoder.crc = static_cast<uint32_t>(crc32(0, nullptr, 0));
    decoder.detail = detail;
    if (!ArcSeekTo(file, dataStart)) return MemberResult::ReadFailed;
    if ((decoder.traditional || isAes) && !password) {
        *detail = "password needed";
        return MemberResult::WrongPassword;
    }
    if (decoder.traditional) {
        if (member.compressedSize < ZipCryptoHeaderSize) {
            *detail = "encrypted data too short";
            return MemberResult::Damaged;
        }
        uint8_t header[ZipCryptoHeaderSize];
        if (!ArcReadExactly(file, header, sizeof header)) return MemberResult::ReadFailed;
        ZipCryptoInit(&decoder.keys, password, strlen(password));
        ZipCryptoDecrypt(&decoder.keys, header, sizeof header);
        decoder.remaining -= ZipCryptoHeaderSize;
        if (!CheckByteMatches(member, header[ZipCryptoHeaderSize - 1])) {
            WipeSecret(&decoder.keys, sizeof decoder.keys);
            *detail = "wrong password";
            return MemberResult::WrongPassword;
        }
    }
    if (isAes) {
        MemberResult begun = BeginAes(&decoder, aes, password, detail);
        if (begun != MemberResult::Ok) return begun;
    }

    MemberResult result;
    if (method == MethodStored) result = CopyStored(&decoder);
    else if (method == MethodDeflated) result = InflateWithZlib(&decoder);
    else result = InflateDeflate64(&decoder);
    // Data that does not decode is checked too: when its code fails, the
    // encrypted bytes were altered, which says more than "damaged".
    if (isAes && (result == MemberResult::Ok || result == MemberResult::Damaged)) {
        std::string authentication;
        MemberResult checked = CheckAuthentication(&decoder, &authentication);
        if (checked != MemberResult::Ok) {
            *detail = authentication;
            result = checked;
        }
    }
    if (decoder.traditional) WipeSecret(&decoder.keys, sizeof decoder.keys);
    ZipAesClose(decoder.aes);
    // Data that does not decode under a password that passed the check byte is
    // most likely a wrong password, not damage.
    if (decoder.traditional && result == MemberResult::Damaged) {
        *detail = "wrong password (or damaged data)";
        return MemberResult::WrongPassword;
    }
    if (result != MemberResult::Ok) return result;
    if (decoder.produced != member.uncompressedSize) {
        *detail = "member size does not match";
        return MemberResult::Damaged;
    }
    if (crcKept && decoder.crc != member.crc) {
        *detail = "CRC error";
        return decoder.traditional ? MemberResult::WrongPassword : MemberResult::Damaged;
    }
    return MemberResult::Ok;
}

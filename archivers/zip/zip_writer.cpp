#define _CRT_RAND_S
#include "archivers/zip/zip_writer.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <map>

#include "archivers/common/kit_text.h"
#include "archivers/common/progress_window.h"
#include "archivers/zip/zip_crypto.h"
#include "archivers/zip/zip_member_jobs.h"

namespace {

constexpr size_t IoChunk = 256 * 1024;
constexpr uint32_t Max32 = 0xFFFFFFFFu;
constexpr uint16_t VersionDefault = 20;  // 2.0: deflate, folders, encryption.
constexpr uint16_t VersionZip64 = 45;
constexpr uint16_t UnicodePathExtraTag = 0x7075;

// A lead byte with a valid second byte after it: one double-byte character.
bool StartsDoubleByte(const std::string& text, size_t i) {
    return i + 1 < text.size() && ArcIsLeadByte(static_cast<uint8_t>(text[i])) &&
           ArcIsTrailByte(static_cast<uint8_t>(text[i + 1]));
}

bool HasHighBytes(const std::string& text) {
    for (char c : text)
        if (static_cast<uint8_t>(c) >= 0x80) return true;
    return false;
}

// The Info-ZIP Unicode path field, so that tools on other systems show an ANSI
// name correctly; readers that do not know it ignore it.
std::string UnicodePathExtra(const std::string& name) {
    if (!HasHighBytes(name)) return std::string();
    int wideLength = MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
    if (wideLength <= 0) return std::string();
    std::wstring wide(wideLength, L'\0');
    MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), &wide[0], wideLength);
    int utf8Length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    if (utf8Length <= 0 || utf8Length > 0xFFFF - 9) return std::string();
    std::string utf8(utf8Length, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, &utf8[0], utf8Length, nullptr, nullptr);
    std::string extra(9, '\0');
    uint8_t* p = reinterpret_cast<uint8_t*>(&extra[0]);
    ArcPut16(p, UnicodePathExtraTag);
    ArcPut16(p + 2, static_cast<uint16_t>(5 + utf8.size()));
    p[4] = 1;
    ArcPut32(p + 5, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(name.data()),
                                             static_cast<uInt>(name.size()))));
    return extra + utf8;
}

// Extra fields of a copied member without its old ZIP64 field (a new one is
// written when the member needs it).
std::string WithoutZip64Extra(const std::string& extra) {
    std::string kept;
    size_t p = 0;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(extra.data());
    while (p + 4 <= extra.size()) {
        uint16_t tag = ArcGet16(bytes + p), size = ArcGet16(bytes + p + 2);
        if (p + 4 + size > extra.size()) break;
        if (tag != 0x0001) kept.append(extra, p, 4 + size);
        p += 4 + size;
    }
    return kept;
}

// A member as it goes into the new central directory.
struct CentralEntry {
    std::string name;
    std::string extra;  // Without the ZIP64 field.
    std::string comment;
    uint16_t versionMadeBy;
    uint16_t flags;
    uint16_t method;
    uint16_t dosTime;
    uint16_t dosDate;
    uint32_t crc;
    uint64_t compressedSize;
    uint64_t uncompressedSize;
    uint64_t localHeaderOffset;
    uint16_t internalAttributes;
    uint32_t externalAttributes;
};

bool WriteLocalHeader(ArcFile* out, const CentralEntry& entry, bool zip64) {
    std::string header(LocalHeaderSize, '\0');
    uint8_t* p = reinterpret_cast<uint8_t*>(&header[0]);
    ArcPut32(p, LocalHeaderSignature);
    ArcPut16(p + 4, zip64 ? VersionZip64 : VersionDefault);
    ArcPut16(p + 6, entry.flags);
    ArcPut16(p + 8, entry.method);
    ArcPut16(p + 10, entry.dosTime);
    ArcPut16(p + 12, entry.dosDate);
    ArcPut32(p + 14, entry.crc);
    ArcPut32(p + 18, zip64 ? Max32 : static_cast<uint32_t>(entry.compressedSize));
    ArcPut32(p + 22, zip64 ? Max32 : static_cast<uint32_t>(entry.uncompressedSize));
    std::string extra = entry.extra;
    if (zip64) {
        uint8_t field[20];
        ArcPut16(field, 0x0001);
        ArcPut16(field + 2, 16);
        ArcPut64(field + 4, entry.uncompressedSize);
        ArcPut64(field + 12, entry.compressedSize);
        extra.insert(0, reinterpret_cast<const char*>(field), sizeof field);
    }
    ArcPut16(p + 26, static_cast<uint16_t>(entry.name.size()));
    ArcPut16(p + 28, static_cast<uint16_t>(extra.size()));
    header += entry.name;
    header += extra;
    return ArcWriteAll(out, header.data(), header.size());
}

bool WriteCentralHeader(ArcFile* out, const CentralEntry& entry) {
    bool bigUncompressed = entry.uncompressedSize >= Max32;
    bool bigCompressed = entry.compressedSize >= Max32;
    bool bigOffset = entry.localHeaderOffset >= Max32;
    std::string extra;
    if (bigUncompressed || bigCompressed || bigOffset) {
        uint8_t field[28];
        size_t length = 4;
        if (bigUncompressed) ArcPut64(field + length, entry.uncompressedSize), length += 8;
        if (bigCompressed) ArcPut64(field + length, entry.compressedSize), length += 8;
        if (bigOffset) ArcPut64(field + length, entry.localHeaderOffset), length += 8;
        ArcPut16(field, 0x0001);
        ArcPut16(field + 2, static_cast<uint16_t>(length - 4));
        extra.assign(reinterpret_cast<const char*>(field), length);
    }
    extra += entry.extra;
    if (extra.size() > 0xFFFF) extra.resize(0xFFFF);
    bool zip64 = bigUncompressed || bigCompressed || bigOffset;
    std::string header(CentralHeaderSize, '\0');
    uint8_t* p = reinterpret_cast<uint8_t*>(&header[0]);
    ArcPut32(p, CentralHeaderSignature);
    ArcPut16(p + 4, static_cast<uint16_t>((entry.versionMadeBy & 0xFF00) | (zip64 ? VersionZip64 : VersionDefault)));
    ArcPut16(p + 6, zip64 ? VersionZip64 : VersionDefault);
    ArcPut16(p + 8, entry.flags);
    ArcPut16(p + 10, entry.method);
    ArcPut16(p + 12, entry.dosTime);
    ArcPut16(p + 14, entry.dosDate);
    ArcPut32(p + 16, entry.crc);
    ArcPut32(p + 20, bigCompressed ? Max32 : static_cast<uint32_t>(entry.compressedSize));
    ArcPut32(p + 24, bigUncompressed ? Max32 : static_cast<uint32_t>(entry.uncompressedSize));
    ArcPut16(p + 28, static_cast<uint16_t>(entry.name.size()));
    ArcPut16(p + 30, static_cast<uint16_t>(extra.size()));
    ArcPut16(p + 32, static_cast<uint16_t>(entry.comment.size()));
    ArcPut16(p + 34, 0);
    ArcPut16(p + 36, entry.internalAttributes);
    ArcPut32(p + 38, entry.externalAttributes);
    ArcPut32(p + 42, bigOffset ? Max32 : static_cast<uint32_t>(entry.localHeaderOffset));
    header += entry.name;
    header += extra;
    header += entry.comment;
    return ArcWriteAll(out, header.data(), header.size());
}

bool WriteDataDescriptor(ArcFile* out, const CentralEntry& entry, bool zip64) {
    uint8_t record[24];
    ArcPut32(record, DataDescriptorSignature);
    ArcPut32(record + 4, entry.crc);
    size_t length;
    if (zip64) {
        ArcPut64(record + 8, entry.compressedSize);
        ArcPut64(record + 16, entry.uncompressedSize);
        length = 24;
    } else {
        ArcPut32(record + 8, static_cast<uint32_t>(entry.compressedSize));
        ArcPut32(record + 12, static_cast<uint32_t>(entry.uncompressedSize));
        length = 16;
    }
    return ArcWriteAll(out, record, length);
}

bool WriteEndRecords(ArcFile* out, const std::vector<CentralEntry>& entries, uint64_t centralStart,
                     uint64_t centralEnd, const std::string& comment) {
    uint64_t count = entries.size();
    uint64_t size = centralEnd - centralStart;
    bool zip64 = count >= 0xFFFF || size >= Max32 || centralStart >= Max32;
    if (zip64) {
        uint8_t record[Zip64EndRecordSize + Zip64LocatorSize];
        memset(record, 0, sizeof record);
        ArcPut32(record, Zip64EndRecordSignature);
        ArcPut64(record + 4, Zip64EndRecordSize - 12);
        ArcPut16(record + 12, VersionZip64);
        ArcPut16(record + 14, VersionZip64);
        ArcPut64(record + 24, count);
        ArcPut64(record + 32, count);
        ArcPut64(record + 40, size);
        ArcPut64(record + 48, centralStart);
        uint8_t* locator = record + Zip64EndRecordSize;
        ArcPut32(locator, Zip64LocatorSignature);
        ArcPut64(locator + 8, centralEnd);
        ArcPut32(locator + 16, 1);
        if (!ArcWriteAll(out, record, sizeof record)) return false;
    }
    uint8_t end[EndRecordSize];
    memset(end, 0, sizeof end);
    ArcPut32(end, EndRecordSignature);
    ArcPut16(end + 8, count >= 0xFFFF ? 0xFFFF : static_cast<uint16_t>(count));
    ArcPut16(end + 10, count >= 0xFFFF ? 0xFFFF : static_cast<uint16_t>(count));
    ArcPut32(end + 12, size >= Max32 ? Max32 : static_cast<uint32_t>(size));
    ArcPut32(end + 16, centralStart >= Max32 ? Max32 : static_cast<uint32_t>(centralStart));
    std::string text = comment.substr(0, 0xFFFF);
    ArcPut16(end + 20, static_cast<uint16_t>(text.size()));
    return ArcWriteAll(out, end, sizeof end) && ArcWriteAll(out, text.data(), text.size());
}

bool CopyBytes(ArcFile* from, uint64_t position, uint64_t length, ArcFile* to, std::vector<uint8_t>* buffer) {
    if (!ArcSeekTo(from, position)) return false;
    while (length > 0) {
        size_t chunk = length < buffer->size() ? static_cast<size_t>(length) : buffer->size();
        if (!ArcReadExactly(from, buffer->data(), chunk) || !ArcWriteAll(to, buffer->data(), chunk)) return false;
        length -= chunk;
    }
    return true;
}

// Copies a member of the old archive unchanged in content: a fresh local header
// from the central record, the compressed (and perhaps encrypted) data as it is,
// and a data descriptor when the member's flags promise one.
bool CopyMember(ArcFile* from, const ZipDirectory& directory, const ZipMember& member, ArcFile* to,
                std::vector<uint8_t>* buffer, CentralEntry* entry, std::string* detail) {
    uint64_t dataStart = 0;
    if (LocateMemberData(from, directory, member, &dataStart, detail) != ZipStatus::Ok) {
        *detail = member.storedName + ": " + *detail;
        return false;
    }
    entry->name = member.storedName;
    entry->extra = WithoutZip64Extra(member.centralExtra);
    entry->comment = member.comment;
    entry->versionMadeBy = member.versionMadeBy;
    entry->flags = member.flags;
    entry->method = member.method;
    entry->dosTime = member.dosTime;
    entry->dosDate = member.dosDate;
    entry->crc = member.crc;
    entry->compressedSize = member.compressedSize;
    entry->uncompressedSize = member.uncompressedSize;
    entry->internalAttributes = member.internalAttributes;
    entry->externalAttributes = member.externalAttributes;
    entry->localHeaderOffset = ArcCurrentPosition(to);
    bool zip64 = member.compressedSize >= Max32 || member.uncompressedSize >= Max32;
    if (!WriteLocalHeader(to, *entry, zip64) ||
        !CopyBytes(from, dataStart, member.compressedSize, to, buffer) ||
        ((member.flags & FlagDataDescriptor) && !WriteDataDescriptor(to, *entry, zip64))) {
        *detail = "cannot write the new archive";
        return false;
    }
    return true;
}

void DosTimeOf(const FILETIME& written, uint16_t* dosTime, uint16_t* dosDate) {
    FILETIME local;
    WORD date = 0x21, time = 0;  // 1980-01-01 for times DOS cannot hold.
    if (FileTimeToLocalFileTime(&written, &local)) FileTimeToDosDateTime(&local, &date, &time);
    *dosTime = time;
    *dosDate = date;
}

bool RandomBytes(uint8_t* data, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        unsigned int value = 0;
        if (rand_s(&value) != 0) return false;
        data[i] = static_cast<uint8_t>(value);
    }
    return true;
}

// The CRC of a whole open file, read from its start.
bool FileCrc(HANDLE source, uint32_t* crc) {
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    if (!SetFilePointerEx(source, zero, nullptr, FILE_BEGIN)) return false;
    std::vector<uint8_t> input(IoChunk);
    uint32_t value = static_cast<uint32_t>(crc32(0, nullptr, 0));
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(source, input.data(), static_cast<DWORD>(input.size()), &got, nullptr)) return false;
        if (got == 0) break;
        value = static_cast<uint32_t>(crc32(value, input.data(), got));
    }
    *crc = value;
    return true;
}

// Where the streamed output goes: encrypted (when keys are given) and written.
struct ArchiveOutput {
    ArcFile* out;
    ZipCryptoKeys* keys;
};

bool WriteToArchive(void* context, uint8_t* data, size_t length) {
    ArchiveOutput* output = static_cast<ArchiveOutput*>(context);
    if (output->keys) ZipCryptoEncrypt(output->keys, data, length);
    return ArcWriteAll(output->out, data, length);
}

// The 12-byte header of a traditionally encrypted member, ending with the
// check byte, encrypted with freshly initialised keys that then go on to the data.
bool EncryptionHeader(const char* password, uint8_t checkByte, ZipCryptoKeys* keys, uint8_t* header,
                      std::string* detail) {
    if (!RandomBytes(header, ZipCryptoHeaderSize)) {
        *detail = "no random numbers for the encryption header";
        return false;
    }
    header[ZipCryptoHeaderSize - 1] = checkByte;
    ZipCryptoInit(keys, password, strlen(password));
    ZipCryptoEncrypt(keys, header, ZipCryptoHeaderSize);
    return true;
}

// Compresses (or stores) one open source file into the archive at the current
// position, filling the sizes and CRC of `entry`. An encrypted member's header
// ends with `checkByte`.
bool WriteMemberData(HANDLE source, ArcFile* out, CentralEntry* entry, int level, const char* password,
                     uint8_t checkByte, std::string* detail) {
    ZipCryptoKeys keys;
    bool encrypted = password != nullptr;
    uint64_t headerSize = 0;
    if (encrypted) {
        uint8_t header[ZipCryptoHeaderSize];
        if (!EncryptionHeader(password, checkByte, &keys, header, detail)) return false;
        if (!ArcWriteAll(out, header, sizeof header)) return false;
        headerSize = sizeof header;
    }
    ArchiveOutput output = {out, encrypted ? &keys : nullptr};
    uint32_t crc = 0;
    uint64_t consumed = 0, written = 0;
    bool ok = EncodeMember(ReadFromHandle, source, WriteToArchive, &output, entry->method == MethodDeflated, level, &crc,
                           &consumed, &written, detail);
    if (encrypted) WipeSecret(&keys, sizeof keys);
    if (!ok) return false;
    entry->crc = crc;
    entry->uncompressedSize = consumed;
    entry->compressedSize = written + headerSize;
    return true;
}

// Writes a member whose data a worker has compressed already: the sizes are
// known, so the local header is written once, complete.
bool WritePreparedMember(PreparedMember* prepared, ArcFile* out, CentralEntry* entry, bool zip64,
                         const char* password, std::string* detail) {
    entry->method = prepared->method;
    entry->crc = prepared->crc;
    entry->uncompressedSize = prepared->uncompressedSize;
    entry->compressedSize = prepared->data.size();
    uint8_t header[ZipCryptoHeaderSize];
    ZipCryptoKeys keys;
    if (password) {
        if (!EncryptionHeader(password, static_cast<uint8_t>(prepared->crc >> 24), &keys, header, detail)) return false;
        ZipCryptoEncrypt(&keys, prepared->data.data(), prepared->data.size());
        WipeSecret(&keys, sizeof keys);
        entry->compressedSize += ZipCryptoHeaderSize;
    }
    return WriteLocalHeader(out, *entry, zip64) && (!password || ArcWriteAll(out, header, sizeof header)) &&
           ArcWriteAll(out, prepared->data.data(), prepared->data.size());
}

// Adds source `index`: from the data a worker prepared when there is some,
// otherwise read, compressed and written here.
bool AddSource(const ZipSource& source, size_t index, MemberJobs* jobs, const ZipWriteOptions& options, ArcFile* out,
               CentralEntry* entry, std::string* detail, bool* sourceFailed) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(source.path.c_str(), GetFileExInfoStandard, &data)) {
        *detail = source.path + ": cannot be read";
        *sourceFailed = true;
        return false;
    }
    entry->name = source.name;
    entry->extra = UnicodePathExtra(source.name);
    entry->comment.clear();
    entry->versionMadeBy = 0;  // MS-DOS host: the external attributes are Windows attributes.
    entry->internalAttributes = 0;
    entry->externalAttributes = data.dwFileAttributes & 0x37;
    DosTimeOf(data.ftLastWriteTime, &entry->dosTime, &entry->dosDate);
    entry->crc = 0;
    entry->compressedSize = 0;
    entry->uncompressedSize = 0;
    entry->localHeaderOffset = ArcCurrentPosition(out);
    if (source.isFolder) {
        entry->flags = 0;
        entry->method = MethodStored;
        entry->externalAttributes |= FILE_ATTRIBUTE_DIRECTORY;
        return WriteLocalHeader(out, *entry, false);
    }
    uint64_t size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    // Room for deflate's worst-case growth decides whether the local header needs
    // ZIP64 fields before the real sizes are known.
    bool zip64 = size + size / 1000 + 4096 >= Max32;
    if (PreparedMember* prepared = TakePrepared(jobs, index)) {
        entry->flags = options.password ? FlagEncrypted : 0;
        bool ok = !prepared->failed;
        if (!ok) {
            *detail = prepared->detail;
            *sourceFailed = true;
        }
        ok = ok && WritePreparedMember(prepared, out, entry, zip64, options.password, detail);
        ReleasePrepared(jobs, index);
        return ok;
    }
    HANDLE file = CreateFileA(source.path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *detail = source.path + ": cannot be opened";
        *sourceFailed = true;
        return false;
    }
    bool encrypted = options.password != nullptr;
    // The encryption header's check byte is the CRC's high byte, the form that
    // needs no data descriptor and that every unzip reads; the CRC comes from a
    // first reading of the file (the output is seekable, so the sizes go into
    // the local header afterwards).
    uint32_t knownCrc = 0;
    if (encrypted && !FileCrc(file, &knownCrc)) {
        CloseHandle(file);
        *detail = source.path + ": cannot be read";
        *sourceFailed = true;
        return false;
    }
    uint16_t method = options.level > 0 && size > 0 ? MethodDeflated : MethodStored;
    bool ok = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        entry->method = method;
        entry->flags = encrypted ? FlagEncrypted : 0;
        LARGE_INTEGER zero;
        zero.QuadPart = 0;
        // A second attempt (stored after deflate did not pay) writes over the first.
        ok = ArcSeekTo(out, entry->localHeaderOffset) && (attempt == 0 || ArcTruncateHere(out)) &&
             SetFilePointerEx(file, zero, nullptr, FILE_BEGIN) && WriteLocalHeader(out, *entry, zip64) &&
             WriteMemberData(file, out, entry, options.level, options.password,
                             static_cast<uint8_t>(knownCrc >> 24), detail);
        if (!ok) break;
        if (encrypted && entry->crc != knownCrc) {
            // The check byte would not match what was encrypted.
            *detail = source.path + ": changed while it was read";
            *sourceFailed = true;
            ok = false;
            break;
        }
        uint64_t payload = entry->compressedSize - (encrypted ? ZipCryptoHeaderSize : 0);
        // Data that deflate cannot shrink is stored instead, as other zips do.
        if (method == MethodDeflated && payload > entry->uncompressedSize) {
            method = MethodStored;
            continue;
        }
        break;
    }
    CloseHandle(file);
    if (!ok) return false;
    if (!zip64 && (entry->compressedSize >= Max32 || entry->uncompressedSize >= Max32)) {
        *detail = source.path + ": grew past 4 GB while it was read";
        return false;
    }
    uint64_t after = ArcCurrentPosition(out);
    // The real CRC and sizes go into the local header.
    return ArcSeekTo(out, entry->localHeaderOffset) && WriteLocalHeader(out, *entry, zip64) && ArcSeekTo(out, after);
}

std::string FolderOf(const char* path) {
    std::string folder(path);
    size_t cut = std::string::npos;
    for (size_t i = 0; i < folder.size(); ++i) {
        uint8_t c = static_cast<uint8_t>(folder[i]);
        if (StartsDoubleByte(folder, i)) {
            ++i;
        } else if (c == '\\' || c == '/' || c == ':') {
            cut = i;
        }
    }
    return cut == std::string::npos ? std::string(".\\") : folder.substr(0, cut + 1);
}

bool MakeTemporaryBeside(const char* path, std::string* temporary) {
    char name[MAX_PATH];
    if (!GetTempFileNameA(FolderOf(path).c_str(), "zip", 0, name)) return false;
    *temporary = name;
    return true;
}

// Writes the archive: an optional prefix copied from `prefixFile`, the members
// of `old` (those not replaced), the new sources, and the directory.
bool BuildArchive(const char* outputPath, const char* prefixPath, ArcFile* oldFile, const ZipDirectory* old,
                  const std::vector<ZipSource>& sources, const ZipWriteOptions& options, ZipWriteReport report,
                  void* context, std::string* detail, bool* sourceFailed) {
    ArcFile out;
    if (!ArcCreateForWriting(&out, outputPath)) {
        *detail = "cannot create the new archive";
        return false;
    }
    std::vector<uint8_t> buffer(IoChunk);
    std::vector<CentralEntry> entries;
    bool ok = true;
    if (prefixPath) {
        ArcFile prefix;
        ok = ArcOpenForReading(&prefix, prefixPath, ArcOpenSequential) && CopyBytes(&prefix, 0, prefix.size, &out, &buffer);
        ArcCloseFile(&prefix);
        if (!ok) *detail = std::string(prefixPath) + ": cannot be copied";
    }
    // Sources that replace an old member take its place; the others follow.
    std::map<std::string, size_t> sourceByName;
    for (size_t i = 0; i < sources.size(); ++i) sourceByName[FoldMemberName(sources[i].name)] = i;
    // The workers compress the sources in the order they will be written.
    std::vector<size_t> order;
    std::vector<bool> sourceDone(sources.size(), false);
    if (old) {
        for (const ZipMember& member : old->members) {
            auto replacement = sourceByName.find(FoldMemberName(member.storedName));
            if (replacement != sourceByName.end() && !sourceDone[replacement->second]) {
                order.push_back(replacement->second);
                sourceDone[replacement->second] = true;
            }
        }
    }
    for (size_t i = 0; i < sources.size(); ++i)
        if (!sourceDone[i]) order.push_back(i);
    sourceDone.assign(sources.size(), false);
    MemberJobs* jobs = sources.empty() ? nullptr : StartMemberJobs(sources, order, options.level, options.threads);
    ArcSetProgressTotal(sources.size());
    auto addSource = [&](size_t index, bool replaced) {
        if (!ArcProgressStep(sources[index].name.c_str())) {
            *detail = "stopped by the user";
            return false;
        }
        CentralEntry entry;
        if (!AddSource(sources[index], index, jobs, options, &out, &entry, detail, sourceFailed)) return false;
        sourceDone[index] = true;
        entries.push_back(entry);
        if (report) {
            ZipWrittenMember written = {entry.name.c_str(), entry.method, entry.uncompressedSize,
                                        entry.compressedSize, replaced};
            report(context, written);
        }
        return true;
    };
    if (ok && old) {
        for (const ZipMember& member : old->members) {
            auto replacement = sourceByName.find(FoldMemberName(member.storedName));
            if (replacement != sourceByName.end()) {
                if (!sourceDone[replacement->second] && !addSource(replacement->second, true)) {
                    ok = false;
                    break;
                }
                continue;
            }
            CentralEntry entry;
            if (!CopyMember(oldFile, *old, member, &out, &buffer, &entry, detail)) {
                ok = false;
                break;
            }
            entries.push_back(entry);
        }
    }
    for (size_t i = 0; ok && i < sources.size(); ++i)
        if (!sourceDone[i] && !addSource(i, false)) ok = false;
    StopMemberJobs(jobs);
    if (ok) {
        uint64_t centralStart = ArcCurrentPosition(&out);
        for (const CentralEntry& entry : entries)
            if (!WriteCentralHeader(&out, entry)) {
                ok = false;
                break;
            }
        ok = ok && WriteEndRecords(&out, entries, centralStart, ArcCurrentPosition(&out), old ? old->comment : "");
        if (!ok && detail->empty()) *detail = "cannot write the new archive";
    }
    if (ok && !FlushFileBuffers(out.handle)) ok = false;
    ArcCloseFile(&out);
    if (!ok) {
        DeleteFileA(outputPath);
        if (detail->empty()) *detail = "cannot write the new archive";
    }
    return ok;
}

}  // namespace

std::string FoldMemberName(const std::string& name) {
    std::string folded = name;
    for (size_t i = 0; i < folded.size(); ++i) {
        uint8_t c = static_cast<uint8_t>(folded[i]);
        if (StartsDoubleByte(folded, i)) {
            ++i;
        } else if (c == '\\') {
            folded[i] = '/';
        } else if (c >= 'A' && c <= 'Z') {
            folded[i] = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

ZipWriteResult WriteZipArchive(const char* archivePath, const std::vector<ZipSource>& sources,
                     const ZipWriteOptions& options, ZipWriteReport report, void* context,
                     std::string* detail) {
    ArcFile oldFile;
    ZipDirectory old;
    bool haveOld = false;
    if (ArcOpenForReading(&oldFile, archivePath, ArcOpenSequential)) {
        if (oldFile.size > 0) {
            ZipStatus status = ReadZipDirectory(&oldFile, &old, detail);
            if (status != ZipStatus::Ok) {
                ArcCloseFile(&oldFile);
                *detail = "the existing file is not a usable ZIP archive (" + *detail + ")";
                return ZipWriteResult::ArchiveUnusable;
            }
            haveOld = true;
        }
    } else if (GetFileAttributesA(archivePath) != INVALID_FILE_ATTRIBUTES) {
        *detail = "the existing archive cannot be read";
        return ZipWriteResult::ArchiveUnusable;
    }
    std::string temporary;
    if (!MakeTemporaryBeside(archivePath, &temporary)) {
        ArcCloseFile(&oldFile);
        *detail = "cannot create a file beside the archive";
        return ZipWriteResult::WriteFailed;
    }
    // An old self-extracting prefix stays in front of the members.
    bool ok = true, sourceFailed = false;
    std::string prefixCopy;
    if (haveOld && old.prefixSize > 0) {
        ok = MakeTemporaryBeside(archivePath, &prefixCopy);
        if (ok) {
            ArcFile prefix;
            std::vector<uint8_t> buffer(IoChunk);
            ok = ArcCreateForWriting(&prefix, prefixCopy.c_str()) && CopyBytes(&oldFile, 0, old.prefixSize, &prefix, &buffer);
            ArcCloseFile(&prefix);
        }
        if (!ok) *detail = "cannot keep the self-extracting program";
    }
    ok = ok && BuildArchive(temporary.c_str(), prefixCopy.empty() ? nullptr : prefixCopy.c_str(),
                            haveOld ? &oldFile : nullptr, haveOld ? &old : nullptr, sources, options, report,
                            context, detail, &sourceFailed);
    ArcCloseFile(&oldFile);
    if (!prefixCopy.empty()) DeleteFileA(prefixCopy.c_str());
    // A stopped update never replaces the archive: it keeps its old contents.
    if (ok && ArcProgressCancelled()) {
        *detail = "stopped by the user";
        ok = false;
    }
    if (ok && !MoveFileExA(temporary.c_str(), archivePath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        *detail = "cannot replace the archive";
        ok = false;
    }
    if (!ok) DeleteFileA(temporary.c_str());
    if (ok) return ZipWriteResult::Ok;
    return sourceFailed ? ZipWriteResult::SourceFailed : ZipWriteResult::WriteFailed;
}

bool WriteSelfExtracting(const char* archivePath, const char* stubPath, const char* programPath,
                         std::string* detail) {
    ArcFile oldFile;
    ZipDirectory old;
    if (!ArcOpenForReading(&oldFile, archivePath, ArcOpenSequential)) {
        *detail = "cannot open the archive";
        return false;
    }
    ZipStatus status = ReadZipDirectory(&oldFile, &old, detail);
    if (status != ZipStatus::Ok) {
        ArcCloseFile(&oldFile);
        return false;
    }
    std::string temporary;
    bool ok = MakeTemporaryBeside(programPath, &temporary);
    if (!ok) *detail = "cannot create a file beside the program";
    ZipWriteOptions options;
    bool sourceFailed = false;
    ok = ok && BuildArchive(temporary.c_str(), stubPath, &oldFile, &old, std::vector<ZipSource>(), options, nullptr,
                            nullptr, detail, &sourceFailed);
    ArcCloseFile(&oldFile);
    if (ok && !MoveFileExA(temporary.c_str(), programPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        *detail = "cannot create the program";
        ok = false;
    }
    if (!ok && !temporary.empty()) DeleteFileA(temporary.c_str());
    return ok;
}

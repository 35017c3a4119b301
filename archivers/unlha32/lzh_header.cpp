#include "archivers/unlha32/lzh_header.h"

#include <cstring>

#include "archivers/common/binary_file.h"
#include "archivers/common/dos_time.h"
#include "archivers/common/kit_text.h"

namespace {

// Extended headers of one member may take at most this much (level 1 lets them
// chain in the file; the 16-bit level-2 size limits those anyway).
constexpr uint64_t MaxExtendedBytes = 1 << 20;
constexpr int MaxExtendedHeaders = 4096;

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t Get64(const uint8_t* p) { return Get32(p) | (static_cast<uint64_t>(Get32(p + 4)) << 32); }
void Put16(std::vector<uint8_t>* out, uint16_t value) {
    out->push_back(static_cast<uint8_t>(value));
    out->push_back(static_cast<uint8_t>(value >> 8));
}
void Put32(std::vector<uint8_t>* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void Put64(std::vector<uint8_t>* out, uint64_t value) {
    Put32(out, static_cast<uint32_t>(value));
    Put32(out, static_cast<uint32_t>(value >> 32));
}

bool ReadAt(const LzhHeaderSource& source, uint64_t offset, void* buffer, size_t size) {
    if (offset > source.fileSize || size > source.fileSize - offset) return false;
    return ArcReadHandleAt(source.file, offset, buffer, size);
}

// Separators of every kind become "\"; 0xFF and "/" never occur inside a
// Shift-JIS character, so a byte-wise replacement is safe.
std::string PathFromArchive(const uint8_t* bytes, size_t size) {
    std::string result;
    for (size_t i = 0; i < size; ++i) {
        char c = static_cast<char>(bytes[i]);
        if (bytes[i] == 0xFF || c == '/') c = '\\';
        if (c == '\0') break;
        result += c;
    }
    return result;
}

bool EndsWithSeparator(const std::string& text) {
    // "\" can be the second byte of a character: look at characters, not bytes.
    bool last = false;
    for (size_t i = 0; i < text.size();) {
        bool lead = ArcCharLength(text.c_str() + i) == 2;
        last = !lead && text[i] == '\\';
        i += lead ? 2 : 1;
    }
    return last;
}

void TrimTrailingSeparators(std::string* text) {
    while (!text->empty() && EndsWithSeparator(*text)) text->pop_back();
}

bool ValidMethodBytes(const uint8_t* m) {
    return m[0] == '-' && m[1] == 'l' && (m[2] == 'h' || m[2] == 'z') && m[4] == '-' && m[3] >= '0' &&
           m[3] <= 'z';
}

struct Extras {
    bool haveFileName = false;
    std::string fileName;
    bool haveDirectory = false;
    std::string directory;
    bool haveAttributes = false;
    uint16_t attributes = 0;
    bool haveWindowsTimes = false;
    FILETIME modified = {};
    bool haveUnixTime = false;
    uint32_t unixTime = 0;
    bool haveWideSizes = false;
    uint64_t wideCompressed = 0, wideOriginal = 0;
    bool haveHeaderCrc = false;
    uint16_t headerCrc = 0;
    size_t headerCrcPosition = 0;  // Offset of the CRC field inside the header bytes (level 2).
};

// One extended header: type byte, then `size` data bytes.
void TakeExtended(const uint8_t* data, size_t size, uint8_t type, Extras* extras, size_t positionInHeader) {
    switch (type) {
        case 0x00:
            if (size >= 2) {
                extras->haveHeaderCrc = true;
                extras->headerCrc = Get16(data);
                extras->headerCrcPosition = positionInHeader;
            }
            break;
        case 0x01:
            extras->haveFileName = true;
            extras->fileName = PathFromArchive(data, size);
            break;
        case 0x02:
            extras->haveDirectory = true;
            extras->directory = PathFromArchive(data, size);
            break;
        case 0x40:
            if (size >= 2) {
                extras->haveAttributes = true;
                extras->attributes = Get16(data);
            }
            break;
        case 0x41:
            if (size >= 24) {
                extras->haveWindowsTimes = true;
                extras->modified.dwLowDateTime = Get32(data + 8);
                extras->modified.dwHighDateTime = Get32(data + 12);
            }
            break;
        case 0x42:
            if (size >= 16) {
                extras->haveWideSizes = true;
                extras->wideCompressed = Get64(data);
                extras->wideOriginal = Get64(data + 8);
            }
            break;
        case 0x54:
            if (size >= 4) {
                extras->haveUnixTime = true;
                extras->unixTime = Get32(data);
            }
            break;
        default:
            break;
    }
}

void TakeUnixMode(const uint8_t* data, size_t size, uint8_t type, LzhMemberHeader* header) {
    if (type == 0x50 && size >= 2) {
        header->hasUnixMode = true;
        header->unixMode = Get16(data);
    }
}

// Extended headers inside a level-2 header's bytes, from `position` on.
bool ParseInlineExtended(const std::vector<uint8_t>& bytes, size_t position, uint16_t nextSize,
                         Extras* extras, LzhMemberHeader* header, std::string* why) {
    int count = 0;
    while (nextSize != 0) {
        if (nextSize < 3 || position + nextSize > bytes.size() || ++count > MaxExtendedHeaders) {
            *why = "an extended header reaches past its member header";
            return false;
        }
        const uint8_t* ext = bytes.data() + position;
        TakeExtended(ext + 1, nextSize - 3u, ext[0], extras, position + 1);
        TakeUnixMode(ext + 1, nextSize - 3u, ext[0], header);
        position += nextSize;
        nextSize = Get16(ext + nextSize - 2);
    }
    return true;
}

void Finish(const Extras& extras, LzhMemberHeader* header, const std::string& baseName,
            uint32_t dosStamp, bool dosStampValid, uint32_t unixTime, bool unixTimeValid) {
    std::string fileName = extras.haveFileName ? extras.fileName : baseName;
    std::string name;
    if (extras.haveDirectory) {
        name = extras.directory;
        if (!name.empty() && !EndsWithSeparator(name) && !fileName.empty()) name += '\\';
    }
    name += fileName;
    TrimTrailingSeparators(&name);
    header->name = name;

    if (extras.haveAttributes) header->attributes = extras.attributes;
    if (header->kind == LzhMethodKind::Folder) header->attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else header->attributes &= ~static_cast<uint32_t>(FILE_ATTRIBUTE_DIRECTORY);
    header->attributes &= 0x3F;

    if (extras.haveWindowsTimes) {
        header->modified = extras.modified;
        header->hasModified = true;
    } else if (extras.haveUnixTime) {
        header->modified = ArcUnixTimeToFileTime(extras.unixTime);
        header->hasModified = true;
    } else if (unixTimeValid) {
        header->modified = ArcUnixTimeToFileTime(unixTime);
        header->hasModified = true;
    } else if (dosStampValid) {
        header->hasModified = ArcDosToFileTime(static_cast<uint16_t>(dosStamp >> 16),
                                               static_cast<uint16_t>(dosStamp), &header->modified);
    }
    if (header->hasModified) ArcFileTimeToDos(header->modified, &header->dosDate, &header->dosTime);
    if (dosStampValid && !extras.haveWindowsTimes && !extras.haveUnixTime) {
        header->dosDate = static_cast<uint16_t>(dosStamp >> 16);
        header->dosTime = static_cast<uint16_t>(dosStamp);
    }
    if (extras.haveWideSizes) {
        header->compressedSize = extras.wideCompressed;
        header->originalSize = extras.wideOriginal;
    }
}

LzhHeaderStatus ReadLevel01(const LzhHeaderSource& source, uint64_t offset, const uint8_t* first,
                            LzhMemberHeader* header, std::string* why) {
    size_t baseSize = static_cast<size_t>(first[0]) + 2;
    uint8_t base[258];
    if (!ReadAt(source, offset, base, baseSize)) {
        *why = "the member header reaches past the end of the file";
        return LzhHeaderStatus::Truncated;
    }
    if (baseSize < 22) {
        *why = "the member header is too short";
        return LzhHeaderStatus::Broken;
    }
    uint8_t sum = 0;
    for (size_t i = 2; i < baseSize; ++i) sum = static_cast<uint8_t>(sum + base[i]);
    if (sum != base[1]) {
        *why = "the member header's checksum is wrong";
        return LzhHeaderStatus::Broken;
    }
    int level = base[20];
    size_t nameLength = base[21];
    if (22 + nameLength > baseSize) {
        *why = "the member name reaches past its header";
        return LzhHeaderStatus::Broken;
    }
    header->level = level;
    uint32_t sizeField = Get32(base + 7);
    header->originalSize = Get32(base + 11);
    uint32_t dosStamp = Get32(base + 15);
    header->attributes = base[19];
    std::string baseName = PathFromArchive(base + 22, nameLength);
    size_t after = 22 + nameLength;
    Extras extras;
    uint64_t extendedTotal = 0;
    if (level == 0) {
        if (after + 2 <= baseSize) {
            header->crc = Get16(base + after);
            header->hasCrc = true;
            if (after + 3 <= baseSize) header->osId = static_cast<char>(base[after + 2]);
            // The Unix extension of level 0: 'U', version, time, mode, uid, gid.
            if (header->osId == 'U' && after + 2 + 1 + 1 + 4 + 2 <= baseSize) {
                header->hasUnixMode = true;
                header->unixMode = Get16(base + after + 2 + 1 + 1 + 4);
            }
        }
    } else {
        if (after + 5 > baseSize) {
            *why = "the level-1 header is too short";
            return LzhHeaderStatus::Broken;
        }
        header->crc = Get16(base + after);
        header->hasCrc = true;
        header->osId = static_cast<char>(base[after + 2]);
        uint16_t nextSize = Get16(base + baseSize - 2);
        uint64_t position = offset + baseSize;
        int count = 0;
        std::vector<uint8_t> ext;
        while (nextSize != 0) {
            if (nextSize < 3 || ++count > MaxExtendedHeaders || extendedTotal + nextSize > MaxExtendedBytes ||
                extendedTotal + nextSize > sizeField) {
                *why = "an extended header has an impossible size";
                return LzhHeaderStatus::Broken;
            }
            ext.resize(nextSize);
            if (!ReadAt(source, position, ext.data(), nextSize)) {
                *why = "an extended header reaches past the end of the file";
                return LzhHeaderStatus::Truncated;
            }
            TakeExtended(ext.data() + 1, nextSize - 3u, ext[0], &extras, 0);
            TakeUnixMode(ext.data() + 1, nextSize - 3u, ext[0], header);
            extendedTotal += nextSize;
            position += nextSize;
            nextSize = Get16(ext.data() + ext.size() - 2);
        }
    }
    header->headerSize = baseSize + extendedTotal;
    header->compressedSize = sizeField - extendedTotal;
    Finish(extras, header, baseName, dosStamp, true, 0, false);
    return LzhHeaderStatus::Ok;
}

LzhHeaderStatus ReadLevel2(const LzhHeaderSource& source, uint64_t offset, const uint8_t* first,
                           LzhMemberHeader* header, std::string* why) {
    size_t total = Get16(first);
    if (total < 26) {
        *why = "the level-2 header is too short";
        return LzhHeaderStatus::Broken;
    }
    std::vector<uint8_t> bytes(total);
    if (!ReadAt(source, offset, bytes.data(), total)) {
        *why = "the member header reaches past the end of the file";
        return LzhHeaderStatus::Truncated;
    }
    header->level = 2;
    header->compressedSize = Get32(&bytes[7]);
    header->originalSize = Get32(&bytes[11]);
    uint32_t unixTime = Get32(&bytes[15]);
    header->attributes = FILE_ATTRIBUTE_ARCHIVE;
    header->crc = Get16(&bytes[21]);
    header->hasCrc = true;
    header->osId = static_cast<char>(bytes[23]);
    Extras extras;
    if (!ParseInlineExtended(bytes, 26, Get16(&bytes[24]), &extras, header, why))
        return LzhHeaderStatus::Broken;
    if (extras.haveHeaderCrc) {
        bytes[extras.headerCrcPosition] = 0;
        bytes[extras.headerCrcPosition + 1] = 0;
        if (LzhCrc16(0, bytes.data(), bytes.size()) != extras.headerCrc) {
            *why = "the member header's CRC is wrong";
            return LzhHeaderStatus::Broken;
        }
    }
    header->headerSize = total;
    Finish(extras, header, std::string(), 0, false, unixTime, true);
    return LzhHeaderStatus::Ok;
}

}  // namespace

LzhMethodKind LzhKindOf(const char* method) {
    static const struct {
        const char* text;
        LzhMethodKind kind;
    } table[] = {{"-lh0-", LzhMethodKind::Stored}, {"-lz4-", LzhMethodKind::Stored},
                 {"-lh1-", LzhMethodKind::Lh1},    {"-lh4-", LzhMethodKind::Lh4},
                 {"-lh5-", LzhMethodKind::Lh5},    {"-lh6-", LzhMethodKind::Lh6},
                 {"-lh7-", LzhMethodKind::Lh7},    {"-lhd-", LzhMethodKind::Folder}};
    for (const auto& row : table)
        if (memcmp(method, row.text, 5) == 0) return row.kind;
    return LzhMethodKind::Unknown;
}

bool LzhCodecMethod(LzhMethodKind kind, LzhMethod* method) {
    switch (kind) {
        case LzhMethodKind::Stored: *method = LzhMethod::Lh0; return true;
        case LzhMethodKind::Lh1: *method = LzhMethod::Lh1; return true;
        case LzhMethodKind::Lh4: *method = LzhMethod::Lh4; return true;
        case LzhMethodKind::Lh5: *method = LzhMethod::Lh5; return true;
        case LzhMethodKind::Lh6: *method = LzhMethod::Lh6; return true;
        case LzhMethodKind::Lh7: *method = LzhMethod::Lh7; return true;
        default: return false;
    }
}

bool LzhLooksLikeHeader(const uint8_t* bytes, size_t available) {
    if (available < 24 || !ValidMethodBytes(bytes + 2)) return false;
    int level = bytes[20];
    if (level == 0 || level == 1) {
        size_t baseSize = static_cast<size_t>(bytes[0]) + 2;
        if (baseSize < 24 || baseSize > available) return false;
        uint8_t sum = 0;
        for (size_t i = 2; i < baseSize; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
        return sum == bytes[1] && 22u + bytes[21] <= baseSize;
    }
    if (level == 2) {
        size_t total = Get16(bytes);
        return total >= 26 && total <= available;
    }
    return false;
}

LzhHeaderStatus LzhReadHeader(const LzhHeaderSource& source, uint64_t offset, LzhMemberHeader* header,
                              std::string* why) {
    *header = LzhMemberHeader();
    header->headerOffset = offset;
    if (offset >= source.fileSize) return LzhHeaderStatus::End;
    uint8_t first[22];
    size_t available = source.fileSize - offset < sizeof first ? static_cast<size_t>(source.fileSize - offset)
                                                               : sizeof first;
    if (!ReadAt(source, offset, first, available)) {
        *why = "the archive cannot be read";
        return LzhHeaderStatus::Truncated;
    }
    if (first[0] == 0) return LzhHeaderStatus::End;
    if (available < sizeof first) {
        *why = "the archive ends inside a member header";
        return LzhHeaderStatus::Truncated;
    }
    if (!ValidMethodBytes(first + 2)) {
        *why = "a member header is damaged (no method name)";
        return LzhHeaderStatus::Broken;
    }
    memcpy(header->method, first + 2, 5);
    header->kind = LzhKindOf(header->method);
    LzhHeaderStatus status;
    switch (first[20]) {
        case 0:
        case 1: status = ReadLevel01(source, offset, first, header, why); break;
        case 2: status = ReadLevel2(source, offset, first, header, why); break;
        default:
            *why = "the member header level is not supported";
            return LzhHeaderStatus::Broken;
    }
    if (status != LzhHeaderStatus::Ok) return status;
    header->dataOffset = offset + header->headerSize;
    if (header->kind == LzhMethodKind::Folder && header->compressedSize != 0) {
        *why = "a folder entry carries data";
        return LzhHeaderStatus::Broken;
    }
    if (header->dataOffset > source.fileSize || header->compressedSize > source.fileSize - header->dataOffset) {
        *why = "a member's data reaches past the end of the file";
        return LzhHeaderStatus::Truncated;
    }
    if (header->kind == LzhMethodKind::Stored && header->compressedSize != header->originalSize) {
        *why = "a stored member's sizes differ";
        return LzhHeaderStatus::Broken;
    }
    return LzhHeaderStatus::Ok;
}

std::vector<uint8_t> LzhBuildLevel2Header(const LzhNewHeader& header) {
    std::vector<uint8_t> out;
    bool wide = header.originalSize > 0xFFFFFFFFull;
    Put16(&out, 0);  // Total size, filled in below.
    out.insert(out.end(), header.method, header.method + 5);
    Put32(&out, wide ? 0 : static_cast<uint32_t>(header.compressedSize));
    Put32(&out, wide ? 0 : static_cast<uint32_t>(header.originalSize));
    Put32(&out, static_cast<uint32_t>(ArcFileTimeToUnixTime(header.modified)));
    out.push_back(0x20);
    out.push_back(2);
    Put16(&out, header.crc);
    out.push_back('M');

    // Split the name at its last separator into directory and file name.
    std::string directory, fileName;
    size_t cut = std::string::npos;
    for (size_t i = 0; i < header.name.size();) {
        bool lead = ArcCharLength(header.name.c_str() + i) == 2;
        if (!lead && (header.name[i] == '\\' || header.name[i] == '/')) cut = i;
        i += lead ? 2 : 1;
    }
    if (header.isFolder) {
        directory = header.name;
    } else if (cut == std::string::npos) {
        fileName = header.name;
    } else {
        directory = header.name.substr(0, cut);
        fileName = header.name.substr(cut + 1);
    }
    std::vector<uint8_t> directoryBytes;
    for (size_t i = 0; i < directory.size();) {
        unsigned char c = static_cast<unsigned char>(directory[i]);
        bool lead = ArcCharLength(directory.c_str() + i) == 2;
        if (lead) {
            directoryBytes.push_back(c);
            directoryBytes.push_back(static_cast<uint8_t>(directory[i + 1]));
            i += 2;
            continue;
        }
        directoryBytes.push_back(directory[i] == '\\' || directory[i] == '/' ? 0xFF : c);
        i += 1;
    }
    if (!directoryBytes.empty()) directoryBytes.push_back(0xFF);

    // Each extended header: its size (counted from the previous header's
    // next-size field), the type, the data.
    size_t crcPosition = 0;
    auto extended = [&out](uint8_t type, const std::vector<uint8_t>& data) {
        Put16(&out, static_cast<uint16_t>(data.size() + 3));
        out.push_back(type);
        out.insert(out.end(), data.begin(), data.end());
    };
    Put16(&out, 5);  // The header CRC comes first.
    out.push_back(0x00);
    crcPosition = out.size();
    Put16(&out, 0);
    extended(0x01, std::vector<uint8_t>(fileName.begin(), fileName.end()));
    if (!directoryBytes.empty()) extended(0x02, directoryBytes);
    std::vector<uint8_t> attributes;
    uint32_t dosAttributes = (header.attributes & 0x27) | (header.isFolder ? FILE_ATTRIBUTE_DIRECTORY : 0);
    Put16(&attributes, static_cast<uint16_t>(dosAttributes));
    extended(0x40, attributes);
    std::vector<uint8_t> times;
    for (const FILETIME* t : {&header.created, &header.modified, &header.accessed}) {
        Put32(&times, t->dwLowDateTime);
        Put32(&times, t->dwHighDateTime);
    }
    extended(0x41, times);
    if (wide) {
        std::vector<uint8_t> sizes;
        Put64(&sizes, header.compressedSize);
        Put64(&sizes, header.originalSize);
        extended(0x42, sizes);
    }
    Put16(&out, 0);  // No further extended header.
    // The end of an archive is a zero byte, so a size whose low byte is zero
    // gets one byte of padding to keep the header's first byte nonzero.
    if ((out.size() & 0xFF) == 0) out.push_back(0);
    out[0] = static_cast<uint8_t>(out.size());
    out[1] = static_cast<uint8_t>(out.size() >> 8);
    uint16_t crc = LzhCrc16(0, out.data(), out.size());
    out[crcPosition] = static_cast<uint8_t>(crc);
    out[crcPosition + 1] = static_cast<uint8_t>(crc >> 8);
    return out;
}

#include "archivers/zip/zip_directory.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "archivers/common/kit_text.h"
#include "archivers/common/member_name.h"

namespace {

constexpr uint16_t Zip64ExtraTag = 0x0001;
constexpr uint16_t UnicodePathExtraTag = 0x7075;
constexpr size_t MaxEndRecordSearch = EndRecordSize + 0xFFFF;

// A lead byte with a valid second byte after it: one double-byte character.
bool StartsDoubleByte(const std::string& text, size_t i) {
    return i + 1 < text.size() && ArcIsLeadByte(static_cast<uint8_t>(text[i])) &&
           ArcIsTrailByte(static_cast<uint8_t>(text[i + 1]));
}

// The last character of a name, stepping over Shift-JIS pairs (a second byte of
// 0x5C is not a backslash).
char LastSingleByteChar(const std::string& name) {
    char last = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        if (StartsDoubleByte(name, i)) {
            last = 0;
            ++i;
        } else {
            last = name[i];
        }
    }
    return last;
}

struct EndInfo {
    uint64_t endPosition = 0;       // Where the central directory must end: the first end record.
    uint64_t entryCount = 0;
    bool countKnown = true;         // False for a 16-bit count of 0xFFFF without ZIP64.
    uint64_t centralSize = 0;
    uint64_t centralOffset = 0;     // As recorded (without the prefix).
    std::string comment;
};

ZipStatus FindEndRecord(ArcFile* file, EndInfo* info, std::string* detail) {
    if (file->size < EndRecordSize) {
        *detail = "file too small for a ZIP archive";
        return ZipStatus::NotZip;
    }
    size_t tailSize = static_cast<size_t>(std::min<uint64_t>(file->size, MaxEndRecordSearch));
    uint64_t tailStart = file->size - tailSize;
    std::vector<uint8_t> tail(tailSize);
    if (!ArcReadAt(file, tailStart, tail.data(), tailSize)) return ZipStatus::CannotOpen;

    // Searching backwards; an end record whose comment reaches exactly the end of
    // the file wins, otherwise the last one whose comment fits (trailing bytes).
    long found = -1;
    for (long p = static_cast<long>(tailSize - EndRecordSize); p >= 0; --p) {
        if (ArcGet32(&tail[p]) != EndRecordSignature) continue;
        size_t commentLength = ArcGet16(&tail[p + 20]);
        size_t recordEnd = p + EndRecordSize + commentLength;
        if (recordEnd == tailSize) {
            found = p;
            break;
        }
        if (recordEnd < tailSize && found < 0) found = p;
    }
    if (found < 0) {
        *detail = "no end of central directory record";
        return ZipStatus::NotZip;
    }
    const uint8_t* end = &tail[found];
    uint64_t endPosition = tailStart + found;
    uint16_t thisDisk = ArcGet16(end + 4), centralDisk = ArcGet16(end + 6);
    uint16_t diskEntries = ArcGet16(end + 8), totalEntries = ArcGet16(end + 10);
    uint32_t centralSize = ArcGet32(end + 12), centralOffset = ArcGet32(end + 16);
    size_t commentLength = std::min<size_t>(ArcGet16(end + 20), tailSize - found - EndRecordSize);
    info->comment.assign(reinterpret_cast<const char*>(end + EndRecordSize), commentLength);

    bool needsZip64 = thisDisk == 0xFFFF || centralDisk == 0xFFFF || diskEntries == 0xFFFF ||
                      totalEntries == 0xFFFF || centralSize == 0xFFFFFFFFu ||
                      centralOffset == 0xFFFFFFFFu;
    uint8_t locator[Zip64LocatorSize];
    bool hasLocator = endPosition >= Zip64LocatorSize &&
                      ArcReadAt(file, endPosition - Zip64LocatorSize, locator, sizeof locator) &&
                      ArcGet32(locator) == Zip64LocatorSignature;
    if (!hasLocator) {
        if (thisDisk != 0 || centralDisk != 0 || diskEntries != totalEntries) {
            *detail = "multi-volume archives are not supported";
            return ZipStatus::Unsupported;
        }
        info->endPosition = endPosition;
        info->entryCount = totalEntries;
        info->countKnown = totalEntries != 0xFFFF;
        info->centralSize = centralSize;
        info->centralOffset = centralOffset;
        return ZipStatus::Ok;
    }

    if (ArcGet32(locator + 16) > 1) {
        *detail = "multi-volume archives are not supported";
        return ZipStatus::Unsupported;
    }
    uint64_t locatorPosition = endPosition - Zip64LocatorSize;
    uint64_t recordedPosition = ArcGet64(locator + 8);
    // Usually the ZIP64 end record sits right before its locator; otherwise at the
    // recorded position (which does not count a prefix).
    uint8_t record[Zip64EndRecordSize];
    uint64_t recordPosition = 0;
    bool haveRecord = false;
    if (locatorPosition >= Zip64EndRecordSize &&
        ArcReadAt(file, locatorPosition - Zip64EndRecordSize, record, sizeof record) &&
        ArcGet32(record) == Zip64EndRecordSignature) {
        recordPosition = locatorPosition - Zip64EndRecordSize;
        haveRecord = true;
    } else if (recordedPosition + Zip64EndRecordSize <= locatorPosition &&
               ArcReadAt(file, recordedPosition, record, sizeof record) &&
               ArcGet32(record) == Zip64EndRecordSignature) {
        recordPosition = recordedPosition;
        haveRecord = true;
    }
    if (!haveRecord) {
        if (needsZip64) {
            *detail = "ZIP64 end record missing";
            return ZipStatus::Damaged;
        }
        info->endPosition = endPosition;
        info->entryCount = totalEntries;
        info->centralSize = centralSize;
        info->centralOffset = centralOffset;
        return ZipStatus::Ok;
    }
    if (ArcGet32(record + 16) != 0 || ArcGet32(record + 20) != 0 || ArcGet64(record + 24) != ArcGet64(record + 32)) {
        *detail = "multi-volume archives are not supported";
        return ZipStatus::Unsupported;
    }
    info->endPosition = recordPosition;
    info->entryCount = ArcGet64(record + 32);
    info->centralSize = ArcGet64(record + 40);
    info->centralOffset = ArcGet64(record + 48);
    return ZipStatus::Ok;
}

// Replaces the 0xFFFFFFFF placeholders of a central header from its ZIP64 extra
// field, in the order the format gives them.
bool ApplyZip64Extra(const uint8_t* extra, size_t length, ZipMember* member, bool needUncompressed,
                     bool needCompressed, bool needOffset) {
    size_t p = 0;
    while (p + 4 <= length) {
        uint16_t tag = ArcGet16(extra + p), size = ArcGet16(extra + p + 2);
        if (p + 4 + size > length) break;
        if (tag == Zip64ExtraTag) {
            const uint8_t* field = extra + p + 4;
            size_t q = 0;
            if (needUncompressed) {
                if (q + 8 > size) return false;
                member->uncompressedSize = ArcGet64(field + q);
                q += 8;
            }
            if (needCompressed) {
                if (q + 8 > size) return false;
                member->compressedSize = ArcGet64(field + q);
                q += 8;
            }
            if (needOffset) {
                if (q + 8 > size) return false;
                member->localHeaderOffset = ArcGet64(field + q);
                q += 8;
            }
            return true;
        }
        p += 4 + size;
    }
    return !needUncompressed && !needCompressed && !needOffset;
}

// The Info-ZIP Unicode path field: a UTF-8 form of the name, valid only while
// the CRC of the stored name matches (another tool may have renamed the member).
bool FindUnicodePath(const uint8_t* extra, size_t length, const std::string& storedName,
                     std::string* utf8) {
    size_t p = 0;
    while (p + 4 <= length) {
        uint16_t tag = ArcGet16(extra + p), size = ArcGet16(extra + p + 2);
        if (p + 4 + size > length) return false;
        if (tag == UnicodePathExtraTag && size >= 5 && extra[p + 4] == 1) {
            uint32_t nameCrc = ArcGet32(extra + p + 5);
            uint32_t actual = static_cast<uint32_t>(
                crc32(0, reinterpret_cast<const Bytef*>(storedName.data()), static_cast<uInt>(storedName.size())));
            if (nameCrc != actual) return false;
            utf8->assign(reinterpret_cast<const char*>(extra + p + 9), size - 5);
            return true;
        }
        p += 4 + size;
    }
    return false;
}

// The overlapping-file bomb lets many central entries share one run of
// compressed data, so that a small archive expands without bound. In a sound
// archive every member's local header and data end before the next member's
// local header begins; the local header is at least 30 bytes, which gives a
// bound that needs no extra reading.
bool MembersOverlap(const std::vector<ZipMember>& members) {
    std::vector<std::pair<uint64_t, uint64_t>> spans;  // Start, end (past the data).
    spans.reserve(members.size());
    for (const ZipMember& member : members)
        spans.push_back({member.localHeaderOffset, member.localHeaderOffset + LocalHeaderSize + member.compressedSize});
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i)
        if (spans[i - 1].second > spans[i].first) return true;
    return false;
}

}  // namespace

bool ZipMember::IsFolder() const {
    char last = LastSingleByteChar(name);
    if (last == '/' || last == '\\') return true;
    uint8_t host = static_cast<uint8_t>(versionMadeBy >> 8);
    bool dosAttributes = host == 0 || host == 10 || host == 11 || host == 14;  // FAT, NTFS, VFAT, VFAT.
    return dosAttributes && (externalAttributes & 0x10) != 0 && uncompressedSize == 0;
}

bool ZipMember::IsSymbolicLink() const {
    uint8_t host = static_cast<uint8_t>(versionMadeBy >> 8);
    return host == 3 && ((externalAttributes >> 16) & 0170000) == 0120000;
}

ZipStatus ReadZipDirectory(ArcFile* file, ZipDirectory* directory, std::string* detail) {
    *directory = ZipDirectory();
    directory->fileSize = file->size;
    EndInfo end;
    ZipStatus status = FindEndRecord(file, &end, detail);
    if (status != ZipStatus::Ok) return status;

    // The central directory ends where the end records begin; whatever lies before
    // its recorded offset beyond that is a prefix (a self-extracting program).
    if (end.centralSize > end.endPosition || end.centralOffset > end.endPosition - end.centralSize) {
        *detail = "central directory lies outside the file";
        return ZipStatus::Damaged;
    }
    uint64_t centralStart = end.endPosition - end.centralSize;
    directory->prefixSize = centralStart - end.centralOffset;
    directory->centralOffset = centralStart;
    directory->centralSize = end.centralSize;
    directory->comment = end.comment;
    if (end.countKnown && end.entryCount > end.centralSize / CentralHeaderSize) {
        *detail = "member count does not fit the central directory";
        return ZipStatus::Damaged;
    }

    std::vector<uint8_t> central(static_cast<size_t>(end.centralSize));
    if (!central.empty() && !ArcReadAt(file, centralStart, central.data(), central.size())) {
        *detail = "central directory cannot be read";
        return ZipStatus::Damaged;
    }
    size_t p = 0;
    for (uint64_t index = 0; end.countKnown ? index < end.entryCount : p < central.size(); ++index) {
        if (p + CentralHeaderSize > central.size() || ArcGet32(&central[p]) != CentralHeaderSignature) {
            *detail = "central directory entry damaged";
            return ZipStatus::Damaged;
        }
        const uint8_t* h = &central[p];
        size_t nameLength = ArcGet16(h + 28), extraLength = ArcGet16(h + 30), commentLength = ArcGet16(h + 32);
        size_t recordLength = CentralHeaderSize + nameLength + extraLength + commentLength;
        if (p + recordLength > central.size()) {
            *detail = "central directory entry runs past its end";
            return ZipStatus::Damaged;
        }
        ZipMember member;
        member.versionMadeBy = ArcGet16(h + 4);
        member.versionNeeded = ArcGet16(h + 6);
        member.flags = ArcGet16(h + 8);
        member.method = ArcGet16(h + 10);
        member.dosTime = ArcGet16(h + 12);
        member.dosDate = ArcGet16(h + 14);
        member.crc = ArcGet32(h + 16);
        uint32_t compressed = ArcGet32(h + 20), uncompressed = ArcGet32(h + 24);
        uint16_t disk = ArcGet16(h + 34);
        member.internalAttributes = ArcGet16(h + 36);
        member.externalAttributes = ArcGet32(h + 38);
        uint32_t offset = ArcGet32(h + 42);
        member.compressedSize = compressed;
        member.uncompressedSize = uncompressed;
        member.localHeaderOffset = offset;
        member.storedName.assign(reinterpret_cast<const char*>(h + CentralHeaderSize), nameLength);
        member.centralExtra.assign(reinterpret_cast<const char*>(h + CentralHeaderSize + nameLength), extraLength);
        member.comment.assign(reinterpret_cast<const char*>(h + CentralHeaderSize + nameLength + extraLength),
                              commentLength);
        const uint8_t* extra = h + CentralHeaderSize + nameLength;
        if (!ApplyZip64Extra(extra, extraLength, &member, uncompressed == 0xFFFFFFFFu,
                             compressed == 0xFFFFFFFFu, offset == 0xFFFFFFFFu)) {
            *detail = "ZIP64 sizes missing for " + member.storedName;
            return ZipStatus::Damaged;
        }
        if (disk != 0 && disk != 0xFFFF) {
            *detail = "multi-volume archives are not supported";
            return ZipStatus::Unsupported;
        }
        if (member.localHeaderOffset > end.centralOffset ||
            member.compressedSize > end.centralOffset - member.localHeaderOffset) {
            *detail = "member lies outside the archive: " + member.storedName;
            return ZipStatus::Damaged;
        }
        member.localHeaderOffset += directory->prefixSize;

        // A Unicode path record names the member only while its CRC matches and
        // it is valid UTF-8; otherwise the stored name is read by the usual rule.
        std::string utf8;
        std::wstring check;
        ArcMemberName decoded;
        if (FindUnicodePath(extra, extraLength, member.storedName, &utf8) &&
            ArcUtf8ToWide(utf8.data(), utf8.size(), &check))
            ArcDecodeMemberName(utf8, ArcNameMark::Utf8, &decoded);
        else
            ArcDecodeMemberName(member.storedName,
                                (member.flags & FlagUtf8Name) ? ArcNameMark::Utf8 : ArcNameMark::None, &decoded);
        member.name = decoded.listing;
        member.wideName = decoded.wide;
        directory->members.push_back(std::move(member));
        p += recordLength;
    }
    if (MembersOverlap(directory->members)) {
        *detail = "invalid zip file with overlapped components (possible zip bomb)";
        return ZipStatus::Damaged;
    }
    return ZipStatus::Ok;
}

ZipStatus ReadZipDirectory(const char* path, ZipDirectory* directory, std::string* detail) {
    ArcFile file;
    if (!ArcOpenForReading(&file, path, ArcOpenSequential)) {
        *detail = "cannot open the archive";
        return ZipStatus::CannotOpen;
    }
    ZipStatus status = ReadZipDirectory(&file, directory, detail);
    ArcCloseFile(&file);
    return status;
}

namespace {

constexpr uint64_t HeaderWindowSpan = 64 * 1024;

// Fills the window from the header of members[index] on (whose header lies
// before the central directory) to the end of the last header that follows it
// closely; empty when the read fails.
void FillHeaderWindow(ArcFile* file, const ZipDirectory& directory, size_t index, ZipHeaderWindow* window) {
    const std::vector<ZipMember>& members = directory.members;
    uint64_t start = members[index].localHeaderOffset;
    uint64_t end = start + LocalHeaderSize;
    for (size_t next = index + 1; next < members.size(); ++next) {
        uint64_t offset = members[next].localHeaderOffset;
        if (offset < members[next - 1].localHeaderOffset || offset + LocalHeaderSize > directory.centralOffset ||
            offset + LocalHeaderSize - start > HeaderWindowSpan)
            break;
        end = std::max(end, offset + LocalHeaderSize);
    }
    window->start = start;
    window->bytes.resize(static_cast<size_t>(end - start));
    if (!ArcReadAt(file, start, window->bytes.data(), window->bytes.size())) window->bytes.clear();
}

bool ReadLocalHeader(ArcFile* file, const ZipDirectory& directory, const ZipMember& member, ZipHeaderWindow* window,
                     size_t memberIndex, uint8_t* local) {
    uint64_t offset = member.localHeaderOffset;
    if (window && memberIndex < directory.members.size() &&
        directory.members[memberIndex].localHeaderOffset == offset) {
        bool inside = offset >= window->start && offset - window->start + LocalHeaderSize <= window->bytes.size();
        if (!inside) {
            FillHeaderWindow(file, directory, memberIndex, window);
            inside = offset - window->start + LocalHeaderSize <= window->bytes.size();
        }
        if (inside) {
            memcpy(local, &window->bytes[static_cast<size_t>(offset - window->start)], LocalHeaderSize);
            return true;
        }
    }
    return ArcReadAt(file, offset, local, LocalHeaderSize);
}

}  // namespace

ZipStatus LocateMemberData(ArcFile* file, const ZipDirectory& directory, const ZipMember& member,
                           uint64_t* dataStart, std::string* detail, ZipHeaderWindow* window, size_t memberIndex) {
    uint8_t local[LocalHeaderSize];
    if (member.localHeaderOffset + LocalHeaderSize > directory.centralOffset ||
        !ReadLocalHeader(file, directory, member, window, memberIndex, local) ||
        ArcGet32(local) != LocalHeaderSignature) {
        *detail = "local header missing";
        return ZipStatus::Damaged;
    }
    uint64_t start = member.localHeaderOffset + LocalHeaderSize + ArcGet16(local + 26) + ArcGet16(local + 28);
    if (start > directory.centralOffset || member.compressedSize > directory.centralOffset - start) {
        *detail = "member data runs past the end of the archive";
        return ZipStatus::Damaged;
    }
    *dataStart = start;
    return ZipStatus::Ok;
}

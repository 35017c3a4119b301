#include "archivers/zip/zip_listing.h"

#include <cstring>
#include <memory>

#include "archivers/zip/zip_member_reader.h"

namespace {

uint8_t HostOf(const ZipMember& member) { return static_cast<uint8_t>(member.versionMadeBy >> 8); }

bool HasDosAttributes(const ZipMember& member) {
    uint8_t host = HostOf(member);
    return host == 0 || host == 10 || host == 11 || host == 14;
}

}  // namespace

uint32_t MemberAttributes(const ZipMember& member) {
    uint32_t attributes = 0;
    if (HasDosAttributes(member)) {
        attributes = member.externalAttributes &
                     (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE);
    } else if (HostOf(member) == 3) {
        uint32_t mode = member.externalAttributes >> 16;
        if ((mode & 0170000) == 0040000) attributes |= FILE_ATTRIBUTE_DIRECTORY;
        if (mode != 0 && !(mode & 0200)) attributes |= FILE_ATTRIBUTE_READONLY;
    }
    if (member.IsFolder()) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) attributes |= FILE_ATTRIBUTE_ARCHIVE;
    return attributes;
}

ArcListedMember ListedMember(const ZipMember& member) {
    ArcListedMember listed;
    listed.name = member.name;
    // The whole sizes: the record fill caps them and sets the flag.
    listed.uncompressedSize = member.uncompressedSize;
    listed.compressedSize = member.compressedSize;
    listed.crc = member.crc;
    if (member.IsEncrypted()) listed.flag |= ZipEntryFlagEncrypted;
    switch (HostOf(member)) {
    case 0: listed.osType = ArcOsMsDos; break;
    case 10: case 11: case 14: listed.osType = ArcOsWindows; break;
    case 3: listed.osType = ArcOsUnix; break;
    default: listed.osType = ArcOsOther; break;
    }
    listed.date = member.dosDate;
    listed.time = member.dosTime;
    listed.attributes = MemberAttributes(member);
    // An AES member shows the method of the data inside; the flag says it is encrypted.
    uint16_t inner = CompressionMethodOf(member);
    const char* method = "Unknown";
    if (inner == MethodStored) method = "Stored";
    else if (inner == MethodDeflated) method = "Deflate";
    else if (inner == MethodDeflate64) method = "Defl64";
    else if (inner == 12) method = "BZip2";
    else if (inner == 14) method = "LZMA";
    else if (inner == 93) method = "Zstd";
    else if (inner == 95) method = "XZ";
    else if (inner == 99) method = "AES";
    memcpy(listed.method, method, strlen(method) + 1);  // Every text above fits its 8 bytes.
    listed.dataOffset = member.localHeaderOffset;
    return listed;
}

ArcListing* ZipListingOf(const ZipDirectory& directory) {
    std::unique_ptr<ArcListing> listing(new ArcListing);
    listing->members.reserve(directory.members.size());
    for (const ZipMember& member : directory.members) listing->members.push_back(ListedMember(member));
    return listing.release();
}

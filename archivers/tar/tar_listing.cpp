// The check behind TarCheckArchive and the listing behind TarOpenArchive.
#include <cstring>

#include "archivers/common/dos_time.h"
#include "archivers/tar/tar_commands.h"

ArcListedMember TarListedMember(const TarEntry& entry, bool gzip) {
    ArcListedMember listed;
    listed.name = entry.name;
    listed.uncompressedSize = entry.kind == TarKind::Folder ? 0 : entry.size;
    listed.compressedSize = listed.uncompressedSize;
    listed.osType = ArcOsUnix;
    FILETIME modified = ArcUnixTimeToFileTime(entry.mtime);
    ArcFileTimeToDos(modified, &listed.date, &listed.time);
    if (entry.kind == TarKind::Folder) listed.attributes = FILE_ATTRIBUTE_DIRECTORY;
    else listed.attributes = FILE_ATTRIBUTE_ARCHIVE;
    // Mode 0 is what some archivers write when they keep no modes at all.
    if (entry.mode != 0 && !(entry.mode & 0200)) listed.attributes |= FILE_ATTRIBUTE_READONLY;
    const char* method = entry.kind == TarKind::SymbolicLink ? "symlink"
                         : entry.kind == TarKind::HardLink   ? "link"
                         : gzip                               ? "tgz"
                                                              : "tar";
    memcpy(listed.method, method, strlen(method));
    listed.dataOffset = entry.headerOffset;
    return listed;
}

bool TarCheck(const char* path, int mode) {
    TarReader reader;
    if (!TarOpenReader(&reader, path)) return false;
    bool ok = true;
    size_t members = 0;
    for (;;) {
        TarEntry entry;
        TarNext next = TarNextEntry(&reader, &entry);
        if (next == TarNext::End) break;
        if (next != TarNext::Entry) {
            ok = false;
            break;
        }
        ++members;
        // The quick check looks at the first header only: past it, inside gzip,
        // every further header costs decoding the members before it.
        if (mode != ArcCheckFull) break;
    }
    // An empty file, or a gzip stream of nothing, is not an archive.
    if (ok && members == 0 && !reader.sawEndBlock) ok = false;
    if (ok && mode == ArcCheckFull) ok = TarDrain(&reader.input) == TarReadStatus::Ok;
    TarCloseReader(&reader);
    return ok;
}

ArcListing* TarMakeListing(const char* path) {
    TarReader reader;
    if (!TarOpenReader(&reader, path)) return nullptr;
    bool gzip = reader.input.compression == TarCompression::Gzip;
    ArcListing* listing = new ArcListing;
    bool readable = false;
    while (listing->members.size() < TarListingLimit) {
        TarEntry entry;
        TarNext next = TarNextEntry(&reader, &entry);
        if (next == TarNext::End) {
            readable = readable || reader.sawEndBlock || !listing->members.empty();
            break;
        }
        if (next != TarNext::Entry) break;
        readable = true;
        if (entry.isRoot || entry.kind == TarKind::Volume) continue;
        listing->members.push_back(TarListedMember(entry, gzip));
    }
    // Inside gzip, a member's share of the compressed file is estimated from
    // the whole archive's ratio.
    uint64_t streamSize = reader.input.position;
    if (gzip && streamSize > 0) {
        double ratio = static_cast<double>(reader.input.compressedRead) / static_cast<double>(streamSize);
        if (ratio > 1.0) ratio = 1.0;
        for (ArcListedMember& member : listing->members)
            member.compressedSize = static_cast<uint64_t>(static_cast<double>(member.uncompressedSize) * ratio);
    }
    TarCloseReader(&reader);
    if (!readable) {
        delete listing;
        return nullptr;
    }
    return listing;
}

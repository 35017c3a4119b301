// The check behind TarCheckArchive and the listing behind TarOpenArchive.
#include <cstring>
#include <memory>

#include "archivers/common/dos_time.h"
#include "archivers/common/listing_cache.h"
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

// The check and the listing both walk the headers, and inside gzip that means
// decoding the whole stream; the listing walks to the end anyway, so it also
// gives both checks' verdicts, and a check of the same unchanged file after it
// (a test after the opening) is answered from them.
bool TarCheck(const char* path, int mode) {
    ArcFileKey key;
    bool keyed = ArcFileKeyOf(path, &key);
    ArcFileVerdicts known = keyed ? ArcRecallVerdicts(key) : ArcFileVerdicts();
    if (mode != ArcCheckFull && known.basic >= 0) return known.basic == 1;
    if (mode == ArcCheckFull && known.full >= 0) return known.full == 1;
    TarReader reader;
    if (!TarOpenReader(&reader, path)) {
        if (keyed) ArcRememberFile(key, ArcFileVerdicts{0, 0});
        return false;
    }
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
    ArcFileVerdicts verdicts;
    if (mode == ArcCheckFull) {
        // The basic verdict is that of the first header, which the walk passed.
        verdicts.basic = members > 0 || ok ? 1 : 0;
        if (ok) ok = TarDrain(&reader.input) == TarReadStatus::Ok;
        verdicts.full = ok ? 1 : 0;
    } else {
        verdicts.basic = ok ? 1 : 0;
        if (!ok) verdicts.full = 0;
    }
    TarCloseReader(&reader);
    if (keyed) ArcRememberFile(key, verdicts);
    return ok;
}

ArcListing* TarMakeListing(const char* path) {
    ArcFileKey key;
    bool keyed = ArcFileKeyOf(path, &key);
    TarReader reader;
    if (!TarOpenReader(&reader, path)) {
        if (keyed) ArcRememberFile(key, ArcFileVerdicts{0, 0});
        return nullptr;
    }
    bool gzip = reader.input.compression == TarCompression::Gzip;
    std::unique_ptr<ArcListing> listing(new ArcListing);
    bool readable = false;
    // What a check would answer: the first header decides the basic one; the
    // full one needs the walk to reach the end and the stream to be whole.
    int firstHeader = -1;
    bool reachedEnd = false;
    bool walkBroken = false;
    while (listing->members.size() < TarListingLimit) {
        TarEntry entry;
        TarNext next = TarNextEntry(&reader, &entry);
        if (firstHeader < 0) firstHeader = next == TarNext::Entry || (next == TarNext::End && reader.sawEndBlock) ? 1 : 0;
        if (next == TarNext::End) {
            readable = readable || reader.sawEndBlock || !listing->members.empty();
            reachedEnd = true;
            break;
        }
        if (next != TarNext::Entry) {
            walkBroken = true;
            break;
        }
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
    ArcFileVerdicts verdicts;
    verdicts.basic = firstHeader;
    if (walkBroken || firstHeader == 0) verdicts.full = 0;
    else if (reachedEnd) verdicts.full = TarDrain(&reader.input) == TarReadStatus::Ok ? 1 : 0;
    TarCloseReader(&reader);
    if (keyed) ArcRememberFile(key, verdicts);
    return readable ? listing.release() : nullptr;
}

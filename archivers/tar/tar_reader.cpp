#include "archivers/tar/tar_reader.h"

#include <cstdio>
#include <cstring>

#include "archivers/common/member_name.h"
#include "archivers/tar/tar_header.h"

namespace {

uint64_t PaddingFor(uint64_t size) { return (TarBlockSize - size % TarBlockSize) % TarBlockSize; }

// What the extended headers before a member said.
struct PendingNames {
    bool haveLongName = false, haveLongLink = false;
    std::string longName, longLink;
    TarPaxValues pax;
    bool havePax = false;
    bool Any() const { return haveLongName || haveLongLink || havePax; }
};

TarNext Fail(TarReader* reader, TarReadStatus status, const char* fallback) {
    reader->problem = reader->input.problem.empty() ? fallback : reader->input.problem;
    return status == TarReadStatus::ReadError ? TarNext::ReadError : TarNext::Damaged;
}

// Reads the data of an extended header (at most `limit` bytes) with its padding.
TarNext ReadExtendedData(TarReader* reader, uint64_t size, uint64_t limit, std::string* data) {
    if (size > limit) {
        reader->problem = "an extended header is implausibly large";
        return TarNext::Damaged;
    }
    data->assign(static_cast<size_t>(size), '\0');
    TarReadStatus status = size ? TarReadExactly(&reader->input, &(*data)[0], data->size()) : TarReadStatus::Ok;
    if (status == TarReadStatus::End) status = TarReadStatus::Damaged;
    if (status == TarReadStatus::Ok) status = TarSkip(&reader->input, PaddingFor(size));
    if (status != TarReadStatus::Ok) return Fail(reader, status, "the archive ends inside an extended header");
    return TarNext::Entry;
}

std::string UpToNul(const std::string& text) {
    size_t end = text.find('\0');
    return end == std::string::npos ? text : text.substr(0, end);
}

std::string WithoutDotPrefix(std::string name, bool* isRoot) {
    while (name.size() >= 2 && name[0] == '.' && name[1] == '/') name.erase(0, 2);
    *isRoot = name.empty() || name == "." || name == "/";
    return name;
}

TarKind KindOf(char type, const std::string& name) {
    switch (type) {
        case '0':
        case '\0':
        case '7':
            return !name.empty() && name.back() == '/' ? TarKind::Folder : TarKind::File;
        case '1': return TarKind::HardLink;
        case '2': return TarKind::SymbolicLink;
        case '3':
        case '4': return TarKind::Device;
        case '5':
        case 'D': return TarKind::Folder;
        case '6': return TarKind::Fifo;
        case 'S': return TarKind::Sparse;
        case 'V':
        case 'M': return TarKind::Volume;
        default: return TarKind::File;  // Unknown types are read as plain files.
    }
}

}  // namespace

bool TarOpenReader(TarReader* reader, const char* path) {
    if (!TarOpenInput(&reader->input, path)) {
        reader->problem = reader->input.problem;
        return false;
    }
    if (!TarInputReadable(reader->input)) {
        reader->problem = std::string("the archive is ") + TarCompressionName(reader->input.compression) +
                          "-compressed, which this library cannot read (only plain and gzip-compressed tar)";
        TarCloseInput(&reader->input);
        return false;
    }
    return true;
}

void TarCloseReader(TarReader* reader) { TarCloseInput(&reader->input); }

TarReadStatus TarSkipData(TarReader* reader) {
    uint64_t length = reader->dataLeft + reader->padding;
    reader->dataLeft = 0;
    reader->padding = 0;
    return length ? TarSkip(&reader->input, length) : TarReadStatus::Ok;
}

TarReadStatus TarReadData(TarReader* reader, void* buffer, size_t length, size_t* got) {
    *got = 0;
    if (reader->dataLeft == 0) return TarReadStatus::Ok;
    if (length > reader->dataLeft) length = static_cast<size_t>(reader->dataLeft);
    TarReadStatus status = TarReadSome(&reader->input, buffer, length, got);
    if (status != TarReadStatus::Ok) return status;
    if (*got == 0) {
        reader->input.problem = "a member's data goes past the end of the archive (truncated)";
        return TarReadStatus::Damaged;
    }
    reader->dataLeft -= *got;
    return TarReadStatus::Ok;
}

TarNext TarNextEntry(TarReader* reader, TarEntry* entry) {
    reader->problem.clear();
    TarReadStatus skipped = TarSkipData(reader);
    if (skipped != TarReadStatus::Ok) return Fail(reader, skipped, "the archive is truncated");
    PendingNames pending;
    unsigned char block[TarBlockSize];
    uint64_t firstHeader = reader->input.position;
    for (;;) {
        uint64_t headerOffset = reader->input.position;
        if (!pending.Any()) firstHeader = headerOffset;
        TarReadStatus status = TarReadExactly(&reader->input, block, sizeof block);
        if (status == TarReadStatus::End) {
            if (!pending.Any()) return TarNext::End;
            reader->problem = "the archive ends after an extended header";
            return TarNext::Damaged;
        }
        if (status != TarReadStatus::Ok) return Fail(reader, status, "the archive is truncated");
        if (TarBlockIsZero(block)) {
            reader->sawEndBlock = true;
            if (!pending.Any()) return TarNext::End;
            reader->problem = "an extended header is followed by the end of the archive";
            return TarNext::Damaged;
        }
        if (!TarChecksumMatches(block)) {
            char text[96];
            snprintf(text, sizeof text, "the header at offset %llu is damaged (checksum)",
                     static_cast<unsigned long long>(headerOffset));
            reader->problem = text;
            return TarNext::Damaged;
        }
        int64_t size = 0, mtime = 0, mode = 0;
        if (!TarParseNumber(block + TarSizeOffset, TarSizeWidth, &size) || size < 0 ||
            !TarParseNumber(block + TarMtimeOffset, TarMtimeWidth, &mtime) ||
            !TarParseNumber(block + TarModeOffset, TarModeWidth, &mode)) {
            reader->problem = "a header holds a number that is not one";
            return TarNext::Damaged;
        }
        char type = static_cast<char>(block[TarTypeOffset]);
        std::string data;
        TarNext read = TarNext::Entry;
        switch (type) {
            case 'L':
                read = ReadExtendedData(reader, static_cast<uint64_t>(size), TarLongNameLimit, &data);
                pending.haveLongName = true;
                pending.longName = UpToNul(data);
                break;
            case 'K':
                read = ReadExtendedData(reader, static_cast<uint64_t>(size), TarLongNameLimit, &data);
                pending.haveLongLink = true;
                pending.longLink = UpToNul(data);
                break;
            case 'x':
                read = ReadExtendedData(reader, static_cast<uint64_t>(size), TarPaxLimit, &data);
                if (read == TarNext::Entry && !TarParsePax(data.data(), data.size(), &pending.pax)) {
                    reader->problem = "a pax extended header is malformed";
                    return TarNext::Damaged;
                }
                pending.havePax = true;
                break;
            case 'g': {
                // Global pax records (a comment, a default charset) change no member here.
                TarReadStatus passed = TarSkip(&reader->input, static_cast<uint64_t>(size) + PaddingFor(size));
                if (passed != TarReadStatus::Ok) return Fail(reader, passed, "the archive is truncated");
                break;
            }
            default: {
                TarEntry result;
                result.headerOffset = firstHeader;
                result.type = type;
                result.mode = static_cast<uint32_t>(mode);
                result.mtime = pending.pax.haveMtime ? pending.pax.mtime : mtime;
                result.size = pending.pax.haveSize ? pending.pax.size : static_cast<uint64_t>(size);
                std::string name = TarHeaderName(block), link = TarHeaderLinkName(block);
                if (pending.haveLongName) name = pending.longName;
                if (pending.haveLongLink) link = pending.longLink;
                // pax records carry UTF-8 unless hdrcharset says the names are raw
                // bytes; ustar and GNU names are bytes, read by the kit's rule.
                ArcNameMark nameMark = ArcNameMark::None, linkMark = ArcNameMark::None;
                if (pending.pax.havePath) {
                    name = pending.pax.path;
                    if (!pending.pax.binaryNames) nameMark = ArcNameMark::Utf8;
                }
                if (pending.pax.haveLinkPath) {
                    link = pending.pax.linkPath;
                    if (!pending.pax.binaryNames) linkMark = ArcNameMark::Utf8;
                }
                result.kind = pending.pax.sparse ? TarKind::Sparse : KindOf(type, name);
                name = WithoutDotPrefix(name, &result.isRoot);
                // Only a folder can be the archive's own top folder; a file or
                // link without a usable name is a member like any other and is
                // refused (and reported) where it would be written.
                if (result.kind != TarKind::Folder) result.isRoot = false;
                if (result.kind == TarKind::Folder && !result.isRoot && name.back() != '/') name += '/';
                ArcMemberName decoded;
                ArcDecodeMemberName(name, nameMark, &decoded);
                result.name = decoded.listing;
                result.wideName = decoded.wide;
                ArcDecodeMemberName(link, linkMark, &decoded);
                result.linkName = decoded.listing;
                *entry = result;
                reader->dataLeft = result.size;
                reader->padding = PaddingFor(result.size);
                return TarNext::Entry;
            }
        }
        if (read != TarNext::Entry) return read;
    }
}

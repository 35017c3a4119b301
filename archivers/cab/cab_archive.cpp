// Opening a cabinet or a set of cabinets: the header, the folder and file
// records, and the chain of data blocks of every folder, all bounds-checked.
#include "archivers/cab/cab_archive.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "archivers/cab/cab_format.h"
#include "archivers/common/kit_text.h"
#include "archivers/common/member_name.h"
#include "archivers/common/safe_path.h"

namespace {

// A set longer than this is refused (the format numbers cabinets with 16 bits,
// real sets have a few dozen).
constexpr size_t MaxVolumes = 1000;
// A program in front of a cabinet is searched this far.
constexpr uint64_t SearchLimit = 4u << 20;

struct RawFolder {
    uint32_t firstBlock = 0;
    uint16_t blockCount = 0;
    uint16_t compressionType = 0;
};

struct RawFile {
    CabMember member;
    uint16_t folderIndex = 0;
};

bool PlausibleHeader(const uint8_t* p, uint64_t available) {
    if (memcmp(p, CabSignature, 4) != 0) return false;
    uint32_t size = ArcGet32(p + 8);
    uint32_t files = ArcGet32(p + 16);
    return ArcGet32(p + 4) == 0 && size >= CabHeaderSize && size <= available && files < size &&
           p[25] == CabVersionMajor;
}

// The end of a Windows program's image: the end of its last section.
uint64_t ProgramImageEnd(ArcFile* file) {
    uint8_t dos[64];
    if (!ArcReadAt(file, 0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return 0;
    uint32_t pe = ArcGet32(dos + 0x3C);
    uint8_t header[24];
    if (!ArcReadAt(file, pe, header, sizeof header) || memcmp(header, "PE\0\0", 4) != 0) return 0;
    uint16_t sections = ArcGet16(header + 6);
    uint16_t optionalSize = ArcGet16(header + 20);
    uint64_t table = static_cast<uint64_t>(pe) + 24 + optionalSize;
    uint64_t end = 0;
    for (uint16_t i = 0; i < sections && i < 96; ++i) {
        uint8_t section[40];
        if (!ArcReadAt(file, table + 40u * i, section, sizeof section)) return 0;
        uint64_t sectionEnd = static_cast<uint64_t>(ArcGet32(section + 20)) + ArcGet32(section + 16);
        if (sectionEnd > end) end = sectionEnd;
    }
    return end;
}

bool ReadName(ArcFile* file, uint64_t position, uint64_t limit, std::string* name, uint64_t* next) {
    uint8_t buffer[CabMaxNameLength + 1];
    uint64_t available = limit > position ? limit - position : 0;
    size_t length = available < sizeof buffer ? static_cast<size_t>(available) : sizeof buffer;
    if (length == 0 || !ArcReadAt(file, position, buffer, length)) return false;
    const void* end = memchr(buffer, 0, length);
    if (!end) return false;
    size_t size = static_cast<const uint8_t*>(end) - buffer;
    name->assign(reinterpret_cast<const char*>(buffer), size);
    *next = position + size + 1;
    return true;
}

// A member's name, which the format limits to CabMaxNameLength bytes. A longer
// one (up to LongNameLimit) is read past so that the records after it stay in
// reach; *tooLong tells the caller to skip that member.
constexpr size_t LongNameLimit = 65536;
bool ReadMemberName(ArcFile* file, uint64_t position, uint64_t limit, std::string* name, uint64_t* next,
                    bool* tooLong) {
    *tooLong = false;
    if (ReadName(file, position, limit, name, next)) return true;
    uint64_t available = limit > position ? limit - position : 0;
    size_t length = static_cast<size_t>(std::min<uint64_t>(available, LongNameLimit + 1));
    if (length <= CabMaxNameLength + 1) return false;
    std::vector<uint8_t> buffer(length);
    if (!ArcReadAt(file, position, buffer.data(), length)) return false;
    const void* end = memchr(buffer.data(), 0, length);
    if (!end) return false;
    size_t size = static_cast<const uint8_t*>(end) - buffer.data();
    name->assign(reinterpret_cast<const char*>(buffer.data()), size);
    *next = position + size + 1;
    *tooLong = true;
    return true;
}

void NoteDamage(std::string* damage, const std::string& text) {
    if (damage->empty()) *damage = text;
}

// Reads one cabinet's records. False when the header itself is unusable.
bool ParseVolume(CabVolume* volume, std::vector<RawFolder>* folders, std::vector<RawFile>* files,
                 std::string* damage) {
    ArcFile* file = &volume->file;
    uint8_t header[CabHeaderSize];
    if (!ArcReadAt(file, volume->start, header, sizeof header) || memcmp(header, CabSignature, 4) != 0 ||
        header[25] != CabVersionMajor)
        return false;
    volume->size = ArcGet32(header + 8);
    uint64_t end = volume->start + volume->size;
    if (volume->size < CabHeaderSize) return false;
    if (end > file->size) {
        NoteDamage(damage, "the cabinet is cut short");
        end = file->size;
    }
    uint32_t filesOffset = ArcGet32(header + 16);
    uint16_t folderCount = ArcGet16(header + 26);
    uint16_t fileCount = ArcGet16(header + 28);
    volume->flags = ArcGet16(header + 30);
    volume->setId = ArcGet16(header + 32);
    volume->index = ArcGet16(header + 34);

    uint64_t position = volume->start + CabHeaderSize;
    uint8_t folderReserve = 0;
    if (volume->flags & CabFlagReservePresent) {
        uint8_t sizes[4];
        if (!ArcReadAt(file, position, sizes, sizeof sizes)) return false;
        uint16_t headerReserve = ArcGet16(sizes);
        folderReserve = sizes[2];
        volume->dataReserve = sizes[3];
        if (headerReserve > CabMaxHeaderReserve) return false;
        position += 4 + headerReserve;
    }
    std::string ignored;
    if (volume->flags & CabFlagPreviousCabinet) {
        if (!ReadName(file, position, end, &ignored, &position) || !ReadName(file, position, end, &ignored, &position))
            return false;
    }
    if (volume->flags & CabFlagNextCabinet) {
        if (!ReadName(file, position, end, &volume->nextName, &position) ||
            !ReadName(file, position, end, &ignored, &position))
            return false;
    }

    size_t folderRecord = CabFolderRecordSize + folderReserve;
    if (position + static_cast<uint64_t>(folderCount) * folderRecord > end) {
        NoteDamage(damage, "the folder records pass the end of the cabinet");
        return false;
    }
    for (uint16_t i = 0; i < folderCount; ++i) {
        uint8_t record[CabFolderRecordSize];
        if (!ArcReadAt(file, position + i * folderRecord, record, sizeof record)) return false;
        RawFolder folder;
        folder.firstBlock = ArcGet32(record);
        folder.blockCount = ArcGet16(record + 4);
        folder.compressionType = ArcGet16(record + 6);
        folders->push_back(folder);
    }

    position = volume->start + filesOffset;
    for (uint16_t i = 0; i < fileCount; ++i) {
        uint8_t record[CabFileRecordSize];
        std::string stored;
        bool tooLong = false;
        if (position + CabFileRecordSize > end || !ArcReadAt(file, position, record, sizeof record) ||
            !ReadMemberName(file, position + CabFileRecordSize, end, &stored, &position, &tooLong)) {
            NoteDamage(damage, "a file record passes the end of the cabinet");
            break;
        }
        RawFile raw;
        raw.member.size = ArcGet32(record);
        raw.member.folderOffset = ArcGet32(record + 4);
        raw.folderIndex = ArcGet16(record + 8);
        raw.member.date = ArcGet16(record + 10);
        raw.member.time = ArcGet16(record + 12);
        raw.member.attributes = ArcGet16(record + 14);
        ArcMemberName decoded;
        ArcDecodeMemberName(stored, (raw.member.attributes & CabAttributeNameIsUtf8) ? ArcNameMark::Utf8
                                                                                      : ArcNameMark::None,
                            &decoded);
        raw.member.name = decoded.listing;
        raw.member.wideName = decoded.wide;
        raw.member.nameUnconvertible = decoded.listingLossy;
        if (tooLong) {
            raw.member.nameTooLong = true;
            raw.member.unreadable = "its name is longer than 255 bytes";
        }
        files->push_back(raw);
    }
    return true;
}

// Walks a folder's CFDATA chain in one cabinet, appending its blocks. A block
// whose uncompressed size is 0 continues in the next cabinet.
void ReadBlocks(CabArchive* archive, uint32_t volumeIndex, const RawFolder& raw, CabFolder* folder,
                std::string* damage) {
    CabVolume* volume = archive->volumes[volumeIndex].get();
    uint64_t end = volume->start + volume->size;
    if (end > volume->file.size) end = volume->file.size;
    uint64_t position = volume->start + raw.firstBlock;
    for (uint16_t i = 0; i < raw.blockCount; ++i) {
        uint8_t header[CabDataHeaderSize];
        if (position + CabDataHeaderSize + volume->dataReserve > end ||
            !ArcReadAt(&volume->file, position, header, sizeof header)) {
            NoteDamage(damage, "a data block passes the end of the cabinet");
            folder->damaged = true;
            return;
        }
        CabBlockPart part;
        part.volume = volumeIndex;
        part.checksum = ArcGet32(header);
        part.compressedSize = ArcGet16(header + 4);
        part.uncompressedSize = ArcGet16(header + 6);
        part.dataOffset = position + CabDataHeaderSize + volume->dataReserve;
        part.reserveSize = volume->dataReserve;
        if (part.dataOffset + part.compressedSize > end) {
            NoteDamage(damage, "a data block passes the end of the cabinet");
            folder->damaged = true;
            return;
        }
        position = part.dataOffset + part.compressedSize;
        bool continuesBlock = !folder->blocks.empty() && folder->blocks.back().uncompressedSize == 0;
        if (!continuesBlock) folder->blocks.emplace_back();
        CabBlock& block = folder->blocks.back();
        block.parts.push_back(part);
        block.compressedSize += part.compressedSize;
        block.uncompressedSize = part.uncompressedSize;
        folder->compressedSize += part.compressedSize;
        folder->uncompressedSize += part.uncompressedSize;
        if (block.uncompressedSize > CabBlockSize || block.compressedSize > CabMaxCompressedBlock ||
            block.parts.size() > MaxVolumes) {
            NoteDamage(damage, "a data block has an impossible size");
            folder->damaged = true;
            return;
        }
    }
}

std::string FolderOf(const std::string& path) {
    size_t cut = 0;
    for (size_t i = 0; i < path.size();) {
        size_t step = ArcCharLength(path.c_str() + i);
        if (step == 1 && ArcIsSeparator(path[i])) cut = i + 1;
        i += step;
    }
    return path.substr(0, cut);
}

bool Continues(uint16_t folderIndex) {
    return folderIndex == CabFolderContinuedFromPrevious || folderIndex == CabFolderContinuedBoth;
}
bool GoesOn(uint16_t folderIndex) {
    return folderIndex == CabFolderContinuedToNext || folderIndex == CabFolderContinuedBoth;
}

}  // namespace

bool CabFindCabinetStart(ArcFile* file, uint64_t* start) {
    uint8_t first[CabHeaderSize];
    if (file->size < CabHeaderSize || !ArcReadAt(file, 0, first, sizeof first)) return false;
    if (PlausibleHeader(first, file->size)) {
        *start = 0;
        return true;
    }
    if (first[0] != 'M' || first[1] != 'Z') return false;
    uint64_t image = ProgramImageEnd(file);
    uint8_t header[CabHeaderSize];
    if (image > 0 && image + CabHeaderSize <= file->size && ArcReadAt(file, image, header, sizeof header) &&
        PlausibleHeader(header, file->size - image)) {
        *start = image;
        return true;
    }
    // Otherwise anywhere in the first few megabytes.
    std::vector<uint8_t> buffer(65536 + CabHeaderSize);
    uint64_t limit = file->size < SearchLimit ? file->size : SearchLimit;
    for (uint64_t base = 0; base + CabHeaderSize <= limit; base += 65536) {
        size_t length = static_cast<size_t>(std::min<uint64_t>(buffer.size(), file->size - base));
        if (!ArcReadAt(file, base, buffer.data(), length)) return false;
        for (size_t i = 0; i + CabHeaderSize <= length && i < 65536; ++i) {
            if (buffer[i] == 'M' && PlausibleHeader(buffer.data() + i, file->size - base - i)) {
                *start = base + i;
                return true;
            }
        }
    }
    return false;
}

CabOpenStatus CabOpenArchiveFile(const char* path, CabArchive* archive) {
    std::unique_ptr<CabVolume> first(new CabVolume);
    first->path = path;
    if (!ArcOpenForReading(&first->file, path)) return CabOpenStatus::CannotOpen;
    if (!CabFindCabinetStart(&first->file, &first->start)) {
        ArcCloseFile(&first->file);
        return CabOpenStatus::NotCabinet;
    }
    archive->volumes.push_back(std::move(first));

    std::set<std::string> seen;
    bool previousGoesOn = false;   // The last folder so far continues into the next cabinet.
    for (uint32_t v = 0; v < archive->volumes.size(); ++v) {
        CabVolume* volume = archive->volumes[v].get();
        std::vector<RawFolder> rawFolders;
        std::vector<RawFile> rawFiles;
        if (!ParseVolume(volume, &rawFolders, &rawFiles, &archive->damage)) {
            if (v == 0) {
                CabCloseArchiveFile(archive);
                return CabOpenStatus::NotCabinet;
            }
            NoteDamage(&archive->damage, volume->path + " is not a cabinet of this set");
            break;
        }
        bool thisContinues = false;
        for (const RawFile& raw : rawFiles)
            if (Continues(raw.folderIndex)) thisContinues = true;
        bool merge = v > 0 && !rawFolders.empty() && !archive->folders.empty() &&
                     (previousGoesOn || thisContinues ||
                      (!archive->folders.back().blocks.empty() &&
                       archive->folders.back().blocks.back().uncompressedSize == 0));
        if (merge && archive->folders.back().compressionType != rawFolders[0].compressionType) {
            NoteDamage(&archive->damage, "a continued folder changes its compression");
            merge = false;
        }
        uint32_t base = static_cast<uint32_t>(archive->folders.size());
        for (size_t f = 0; f < rawFolders.size(); ++f) {
            if (f == 0 && merge) {
                base -= 1;  // The cabinet's first folder is the previous one continued.
                ReadBlocks(archive, v, rawFolders[0], &archive->folders.back(), &archive->damage);
                continue;
            }
            CabFolder folder;
            folder.compressionType = rawFolders[f].compressionType;
            ReadBlocks(archive, v, rawFolders[f], &folder, &archive->damage);
            archive->folders.push_back(folder);
        }
        previousGoesOn = false;
        for (RawFile& raw : rawFiles) {
            uint16_t index = raw.folderIndex;
            if (GoesOn(index)) previousGoesOn = true;
            if (Continues(index)) {
                if (merge) continue;  // Listed already by the cabinet where it begins.
                raw.member.unreadable = "its data begins in the previous cabinet";
                index = 0;
            } else if (index == CabFolderContinuedToNext) {
                index = static_cast<uint16_t>(rawFolders.empty() ? 0 : rawFolders.size() - 1);
            }
            if (index >= rawFolders.size()) {
                NoteDamage(&archive->damage, "a file names a folder that does not exist");
                if (raw.member.unreadable.empty()) raw.member.unreadable = "its folder does not exist";
                raw.member.folder = 0;
            } else {
                raw.member.folder = base + index;
            }
            archive->members.push_back(raw.member);
        }

        if (!(volume->flags & CabFlagNextCabinet)) break;
        if (archive->volumes.size() >= MaxVolumes) {
            NoteDamage(&archive->damage, "the set has too many cabinets");
            break;
        }
        // The next cabinet lives beside this one; its name is a plain file name.
        unsigned fixes = 0;
        bool tooLong = false;
        std::string next = volume->nextName;
        std::string safe = ArcSafeRelativeName(next.c_str(), false, &fixes, &tooLong);
        std::string nextPath = FolderOf(volume->path) + safe;
        if (safe.empty() || tooLong || nextPath.size() >= MAX_PATH || !seen.insert(nextPath).second ||
            ArcSameName(nextPath.c_str(), archive->volumes[0]->path.c_str())) {
            NoteDamage(&archive->damage, "the next cabinet's name is unusable: " + next);
            break;
        }
        std::unique_ptr<CabVolume> following(new CabVolume);
        following->path = nextPath;
        if (!ArcOpenForReading(&following->file, nextPath.c_str())) {
            NoteDamage(&archive->damage, "the next cabinet " + next + " is missing");
            break;
        }
        archive->volumes.push_back(std::move(following));
    }

    // A member whose range passes its folder's data, or whose folder is broken.
    for (CabMember& member : archive->members) {
        if (!member.unreadable.empty()) continue;
        const CabFolder* folder = CabFolderOfMember(*archive, member);
        if (!folder) {
            member.unreadable = "its folder does not exist";
            continue;
        }
        if (static_cast<uint64_t>(member.folderOffset) + member.size > folder->uncompressedSize) {
            member.unreadable = folder->damaged || previousGoesOn ? "its data is missing (cut short, or in a missing cabinet)"
                                                                 : "its data passes the end of its folder";
            NoteDamage(&archive->damage, "a file's data passes the end of its folder");
        }
    }
    if (previousGoesOn) NoteDamage(&archive->damage, "the set continues in a cabinet that is missing");
    return archive->damage.empty() ? CabOpenStatus::Ok : CabOpenStatus::Damaged;
}

const CabFolder* CabFolderOfMember(const CabArchive& archive, const CabMember& member) {
    return member.folder < archive.folders.size() ? &archive.folders[member.folder] : nullptr;
}

void CabCloseArchiveFile(CabArchive* archive) {
    for (auto& volume : archive->volumes) ArcCloseFile(&volume->file);
    archive->volumes.clear();
}

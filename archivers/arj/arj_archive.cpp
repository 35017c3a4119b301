#include "archivers/arj/arj_archive.h"

#include <cstring>
#include <memory>

#include "archivers/common/binary_file.h"
#include "archivers/common/kit_text.h"

namespace {

constexpr size_t ReadBufferSize = 1 << 18;

bool ReadVolumeAt(void* context, uint64_t offset, void* data, size_t size) {
    const ArjVolume* volume = static_cast<const ArjVolume*>(context);
    return ArcReadHandleAt(volume->file, offset, data, size);
}

ArjSource SourceOf(const ArjVolume& volume) {
    return ArjSource{ReadVolumeAt, const_cast<ArjVolume*>(&volume), volume.size};
}

bool OpenVolume(const std::string& path, ArjVolume* volume) {
    volume->path = path;
    ArcFile file;
    if (!ArcOpenForReading(&file, path.c_str(), ArcOpenShareWrite | ArcOpenSequential)) return false;
    volume->file = file.handle;
    volume->size = file.size;
    return true;
}

bool MainHeaderAt(const ArjSource& source, uint64_t offset, ArjHeader* main) {
    std::string why;
    return ArjReadHeader(source, offset, main, &why) == ArjHeaderStatus::Ok && main->fileType == ArjTypeMain;
}

// The main header of the first volume: at the start of a plain archive; in a
// program (Windows "MZ" or Unix ELF) the first sound one within ArjMaxStubSize.
// *found is false when there is none; *why tells a damaged main header at the
// start from no archive at all.
bool FindStart(const ArjVolume& volume, uint64_t* start, ArjHeader* main, std::string* why) {
    ArjSource source = SourceOf(volume);
    uint8_t head[4] = {};
    if (volume.size < 4 || !ReadVolumeAt(const_cast<ArjVolume*>(&volume), 0, head, 4)) return false;
    if (head[0] == ArjHeaderId0 && head[1] == ArjHeaderId1) {
        *start = 0;
        if (ArjReadHeader(source, 0, main, why) == ArjHeaderStatus::Ok) {
            if (main->fileType == ArjTypeMain) return true;
            *why = "the archive's first header is not a main header";
        }
        return false;
    }
    bool program = (head[0] == 'M' && head[1] == 'Z') || memcmp(head, "\x7F" "ELF", 4) == 0;
    if (!program) return false;
    uint64_t limit = volume.size < ArjMaxStubSize ? volume.size : ArjMaxStubSize;
    std::vector<uint8_t> block(static_cast<size_t>(limit));
    if (!ReadVolumeAt(const_cast<ArjVolume*>(&volume), 0, block.data(), block.size())) return false;
    for (size_t i = 4; i + 4 <= block.size(); ++i) {
        if (block[i] != ArjHeaderId0 || !ArjLooksLikeHeader(block.data() + i, block.size() - i)) continue;
        if (MainHeaderAt(source, i, main)) {
            *start = i;
            return true;
        }
    }
    return false;
}

constexpr size_t NoMember = static_cast<size_t>(-1);

// Reads the members of one volume from `offset` (just after its main header).
// *pending is the index of the member of the volume before that continues
// here (NoMember when none), and on return the one that continues in the next.
// Returns false when reading stopped at damage (archive->damage says why).
bool ReadMembers(ArjArchive* archive, size_t volumeIndex, uint64_t offset, size_t* pending) {
    const ArjVolume& volume = archive->volumes[volumeIndex];
    ArjSource source = SourceOf(volume);
    for (;;) {
        ArjHeader header;
        std::string why;
        ArjHeaderStatus status = ArjReadHeader(source, offset, &header, &why);
        if (status == ArjHeaderStatus::End) break;
        if (status != ArjHeaderStatus::Ok) {
            archive->damage = volume.path + ": " + why;
            return false;
        }
        if (header.fileType == ArjTypeMain) {
            archive->damage = volume.path + ": a second main header";
            return false;
        }
        offset = header.dataOffset + header.compressedSize;  // Checked against the file: always grows.
        if (header.fileType == ArjTypeVolumeLabel || header.fileType == ArjTypeChapter) continue;

        if (*pending != NoMember) {
            ArjMember& member = archive->members[*pending];
            size_t index = *pending;
            *pending = NoMember;
            bool continues = (header.flags & ArjFlagExtFile) && header.name == member.header.name &&
                             header.startPosition == member.originalSize;
            if (continues) {
                member.parts.push_back(ArjPart{volumeIndex, header});
                member.originalSize += header.originalSize;
                member.compressedSize += header.compressedSize;
                if (header.flags & ArjFlagVolume) *pending = index;
                continue;
            }
            member.missingPart = volume.path + " does not continue it";
            if (archive->damage.empty()) archive->damage = member.header.name + ": " + member.missingPart;
        }
        if (header.flags & ArjFlagExtFile) {
            // The rest of a member whose beginning is in a volume not opened.
            if (archive->damage.empty()) archive->damage = volume.path + ": " + header.name + " begins in an earlier volume";
            continue;
        }
        if (archive->members.size() >= ArjMaxMembers) {
            archive->damage = "the archive holds too many members";
            return false;
        }
        ArjMember member;
        member.header = header;
        member.parts.push_back(ArjPart{volumeIndex, header});
        member.originalSize = header.originalSize;
        member.compressedSize = header.compressedSize;
        archive->members.push_back(member);
        if (header.flags & ArjFlagVolume) *pending = archive->members.size() - 1;
    }
    return true;
}

}  // namespace

std::string ArjVolumeName(const std::string& path, size_t index) {
    size_t dot = path.find_last_of('.');
    size_t separator = path.find_last_of("\\/");
    std::string base = path;
    char letter = 'a';
    if (dot != std::string::npos && (separator == std::string::npos || dot > separator)) {
        base = path.substr(0, dot);
        if (dot + 1 < path.size()) letter = path[dot + 1];
    }
    char suffix[16];
    ArcFormatText(suffix, sizeof suffix, ".%c%02u", letter, static_cast<unsigned>(index));
    return base + suffix;
}

ArjOpenStatus ArjOpenArchiveFile(const char* path, ArjArchive* archive) {
    *archive = ArjArchive();
    ArjVolume first;
    if (!OpenVolume(path, &first)) return ArjOpenStatus::CannotOpen;
    archive->volumes.push_back(first);
    std::string why;
    if (!FindStart(archive->volumes[0], &archive->start, &archive->main, &why)) {
        if (why.empty()) return ArjOpenStatus::NotArchive;
        archive->damage = why;
        return ArjOpenStatus::Damaged;
    }
    size_t pending = NoMember;
    uint64_t offset = archive->main.dataOffset;
    ArjHeader main = archive->main;
    for (size_t volumeIndex = 0;; ++volumeIndex) {
        if (!ReadMembers(archive, volumeIndex, offset, &pending)) break;
        if (!(main.flags & ArjFlagVolume)) break;
        if (volumeIndex + 1 > ArjMaxVolumes) {
            archive->damage = "the set has too many volumes";
            break;
        }
        ArjVolume next;
        std::string nextPath = ArjVolumeName(path, volumeIndex + 1);
        if (!OpenVolume(nextPath, &next)) {
            archive->damage = "the volume " + nextPath + " is missing";
            break;
        }
        archive->volumes.push_back(next);
        if (!MainHeaderAt(SourceOf(archive->volumes.back()), 0, &main)) {
            archive->damage = nextPath + ": not a volume of this archive";
            break;
        }
        offset = main.dataOffset;
    }
    if (pending != NoMember) {
        ArjMember& member = archive->members[pending];
        member.missingPart = archive->damage.empty() ? "it continues after the last volume" : archive->damage;
        if (archive->damage.empty()) archive->damage = member.header.name + " continues after the last volume";
    }
    return archive->damage.empty() ? ArjOpenStatus::Ok : ArjOpenStatus::Damaged;
}

void ArjCloseArchiveFile(ArjArchive* archive) {
    for (ArjVolume& volume : archive->volumes) {
        if (volume.file != INVALID_HANDLE_VALUE) CloseHandle(volume.file);
        volume.file = INVALID_HANDLE_VALUE;
    }
}

namespace {

}  // namespace

ArjDecodeResult ArjDecodePart(const ArjArchive& archive, const ArjPart& part, LzhWriter output,
                              const ArjGarble& garble) {
    const ArjVolume& volume = archive.volumes[part.volume];
    if (!ArcSeekHandle(volume.file, part.header.dataOffset)) return ArjDecodeResult::ReadError;
    ArcBufferedInput input;
    ArcBeginBufferedInput(&input, volume.file, part.header.compressedSize, ReadBufferSize);
    return ArjDecodeMember(part.header.method, LzhReader{ArcReadBuffered, &input}, part.header.compressedSize, output,
                           part.header.originalSize, part.header.crc, garble);
}

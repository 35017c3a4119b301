// Finding the archive in a file, reading each volume's headers, joining the
// parts of members split over volumes, and the names of a set's volumes.
#include <cctype>
#include <cstring>

#include "archivers/rar/rar_archive.h"
#include "archivers/rar/rar_headers.h"

namespace rar {
namespace {

const uint8_t Signature4[7] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x00};
const uint8_t Signature5[8] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x01, 0x00};

// Self-extracting programs carry the archive after their own code.
constexpr uint64_t SfxSearchLimit = 4 * 1024 * 1024;

bool MatchAt(const uint8_t* p, size_t left, RarFormat* format) {
    if (left >= 8 && memcmp(p, Signature5, 8) == 0) {
        *format = RarFormat::rar5;
        return true;
    }
    if (left >= 7 && memcmp(p, Signature4, 7) == 0) {
        *format = RarFormat::rar4;
        return true;
    }
    return false;
}

}  // namespace

Status RarFindSignature(const RarSource& source, RarFormat* format, uint64_t* offset) {
    uint8_t start[8] = {};
    size_t take = source.size < 8 ? static_cast<size_t>(source.size) : 8;
    if (take < 7) return Status::not_rar;
    if (!source.readAt(source.context, 0, start, take)) return Status::read_failed;
    if (MatchAt(start, take, format)) {
        *offset = 0;
        return Status::ok;
    }
    if (start[0] != 'M' || start[1] != 'Z') return Status::not_rar;
    uint64_t limit = source.size < SfxSearchLimit ? source.size : SfxSearchLimit;
    std::vector<uint8_t> buffer(64 * 1024 + 8);
    for (uint64_t base = 0; base < limit; base += 64 * 1024) {
        size_t size = static_cast<size_t>(limit - base < buffer.size() ? limit - base : buffer.size());
        if (size < 7) break;
        if (!source.readAt(source.context, base, buffer.data(), size)) return Status::read_failed;
        for (size_t i = 0; i + 7 <= size && i < 64 * 1024; ++i) {
            if (buffer[i] == 'R' && MatchAt(&buffer[i], size - i, format)) {
                *offset = base + i;
                return Status::ok;
            }
        }
    }
    return Status::not_rar;
}

Status RarReadVolume(const RarSource& source, size_t volumeIndex, const RarPassword* password, RarKeyCache* keys,
                     RarVolume* volume) {
    RarFormat format;
    uint64_t offset = 0;
    Status status = RarFindSignature(source, &format, &offset);
    if (status != Status::ok) return status;
    volume->signatureOffset = offset;
    // Signatures found inside a program are only candidates; a later one may be
    // the real archive when the first does not start a sound header.
    if (format == RarFormat::rar5) return ReadRar5Volume(source, volumeIndex, password, keys, volume);
    return ReadRar4Volume(source, volumeIndex, password, keys, volume);
}

void RarJoinVolumes(const std::vector<RarVolume>& volumes, RarArchive* archive) {
    archive->members.clear();
    if (volumes.empty()) return;
    archive->format = volumes.front().format;
    archive->solid = volumes.front().solid;
    archive->headersEncrypted = volumes.front().headersEncrypted;
    bool open = false;  // The last member continues in the next volume.
    for (const RarVolume& volume : volumes) {
        for (const RarVolume::Part& part : volume.parts) {
            if (part.splitBefore && open) {
                RarMember& member = archive->members.back();
                // The parts must be of the same member; a different name means
                // the volume between was lost or belongs to another set.
                if (member.storedName == part.member.storedName) {
                    member.segments.push_back(part.member.segments.front());
                    member.packedSize += part.member.packedSize;
                    member.truncated = member.truncated || part.member.truncated;
                    // The whole member's checksum is in its last part; earlier
                    // parts carry that of their own packed data.
                    member.crc = part.member.crc;
                    member.hasCrc = part.member.hasCrc;
                    if (part.member.hasBlake2sp) {
                        memcpy(member.blake2sp, part.member.blake2sp, 32);
                        member.hasBlake2sp = true;
                    } else {
                        member.hasBlake2sp = false;
                    }
                    member.continuesAfter = part.splitAfter;
                    open = part.splitAfter;
                    continue;
                }
                member.continuesAfter = true;
                archive->missingVolume = true;
            } else if (open) {
                archive->members.back().continuesAfter = true;
                archive->missingVolume = true;
            }
            archive->members.push_back(part.member);
            RarMember& added = archive->members.back();
            added.continuesBefore = part.splitBefore;
            added.continuesAfter = part.splitAfter;
            if (part.splitBefore) archive->missingVolume = true;
            open = part.splitAfter;
        }
        if (volume.damaged && !archive->damaged) {
            archive->damaged = true;
            archive->damage = volume.damage;
        }
    }
    if (open) archive->missingVolume = true;
}

namespace {

// The file-name part (after the last separator).
size_t NameStart(const std::string& path) {
    size_t slash = path.find_last_of("\\/:");
    return slash == std::string::npos ? 0 : slash + 1;
}

size_t ExtensionDot(const std::string& path) {
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot < NameStart(path)) return std::string::npos;
    return dot;
}

// The digits of "name.part07.rar": start and length of "07".
bool FindVolumeDigits(const std::string& path, size_t* start, size_t* length) {
    size_t dot = ExtensionDot(path);
    if (dot == std::string::npos) return false;
    size_t end = dot;
    size_t begin = end;
    while (begin > NameStart(path) && isdigit(static_cast<unsigned char>(path[begin - 1]))) --begin;
    if (begin == end) return false;
    *start = begin;
    *length = end - begin;
    return true;
}

}  // namespace

std::string RarNextVolumeName(const std::string& path, bool newNaming) {
    if (newNaming) {
        size_t start, length;
        if (!FindVolumeDigits(path, &start, &length)) return std::string();
        std::string next = path;
        size_t i = start + length;
        while (i > start) {
            --i;
            if (next[i] != '9') {
                ++next[i];
                return next;
            }
            next[i] = '0';
        }
        next.insert(start, 1, '1');
        return next;
    }
    size_t dot = ExtensionDot(path);
    std::string base = dot == std::string::npos ? path : path.substr(0, dot);
    std::string extension = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    if (extension.size() == 3 && isdigit(static_cast<unsigned char>(extension[1])) &&
        isdigit(static_cast<unsigned char>(extension[2]))) {
        int number = (extension[1] - '0') * 10 + (extension[2] - '0') + 1;
        char letter = extension[0];
        if (number == 100) {
            number = 0;
            if (letter == 'z' || letter == 'Z') return std::string();
            ++letter;
        }
        std::string next = base + ".";
        next += letter;
        next += static_cast<char>('0' + number / 10);
        next += static_cast<char>('0' + number % 10);
        return next;
    }
    bool upper = extension.size() == 3 && isupper(static_cast<unsigned char>(extension[0]));
    return base + (upper ? ".R00" : ".r00");
}

std::string RarFirstVolumeName(const std::string& path, bool newNaming) {
    if (newNaming) {
        size_t start, length;
        if (!FindVolumeDigits(path, &start, &length)) return path;
        std::string first = path;
        for (size_t i = start; i < start + length; ++i) first[i] = '0';
        first[start + length - 1] = '1';
        return first;
    }
    size_t dot = ExtensionDot(path);
    if (dot == std::string::npos) return path;
    std::string extension = path.substr(dot + 1);
    if (extension.size() == 3 && isdigit(static_cast<unsigned char>(extension[1])) &&
        isdigit(static_cast<unsigned char>(extension[2])))
        return path.substr(0, dot) + (isupper(static_cast<unsigned char>(extension[0])) ? ".RAR" : ".rar");
    return path;
}

}  // namespace rar

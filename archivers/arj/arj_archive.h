#pragma once
// An ARJ archive opened for reading: where it starts (after the program of a
// self-extracting archive), its main header, and its members, each made of
// one part or, in a multi-volume set (data.arj, data.a01, data.a02 ...), of
// the parts of every volume it spans.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "archivers/arj/arj_decode.h"
#include "archivers/arj/arj_header.h"

// How far into a program file the archive is looked for.
constexpr uint64_t ArjMaxStubSize = 4u << 20;
// More members than this are refused (each costs memory while listed).
constexpr size_t ArjMaxMembers = 1u << 18;
// More volumes than this end the set (.a01 to .a999).
constexpr size_t ArjMaxVolumes = 999;

enum class ArjOpenStatus {
    Ok,
    CannotOpen,   // The file cannot be opened.
    NotArchive,   // No main header where one must be.
    Damaged,      // Members up to the damage were read; see `damage`.
};

struct ArjVolume {
    std::string path;
    HANDLE file = INVALID_HANDLE_VALUE;
    uint64_t size = 0;
};

struct ArjPart {
    size_t volume = 0;
    ArjHeader header;
};

struct ArjMember {
    ArjHeader header;              // The first part's header.
    std::vector<ArjPart> parts;
    uint64_t originalSize = 0;     // All parts together.
    uint64_t compressedSize = 0;
    // The member continues in a volume that is missing or does not continue it.
    std::string missingPart;
};

struct ArjArchive {
    std::vector<ArjVolume> volumes;
    uint64_t start = 0;            // Offset of the main header in the first volume.
    ArjHeader main;
    std::vector<ArjMember> members;
    std::string damage;            // Why reading stopped early (empty when it did not).
};

// Opens the archive and, when its main header says so, the further volumes.
ArjOpenStatus ArjOpenArchiveFile(const char* path, ArjArchive* archive);
void ArjCloseArchiveFile(ArjArchive* archive);

// The name of volume `index` (1 for the first continuation) of the set whose
// first volume is `path`: the extension's first letter and two digits.
std::string ArjVolumeName(const std::string& path, size_t index);

// Decodes one part into `output`, checking its CRC-32.
ArjDecodeResult ArjDecodePart(const ArjArchive& archive, const ArjPart& part, LzhWriter output,
                              const ArjGarble& garble);

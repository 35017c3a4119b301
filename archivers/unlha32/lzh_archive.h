#pragma once
// An LZH archive opened for reading: where it starts (after the program of a
// self-extracting archive), and the headers of all its members.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "archivers/common/decode_status.h"
#include "archivers/unlha32/lzh_header.h"

// How far into a program file the archive is looked for.
constexpr uint64_t LzhMaxStubSize = 4u << 20;
// More members than this are refused (each costs memory while listed).
constexpr size_t LzhMaxMembers = 1u << 20;

enum class LzhOpenStatus {
    Ok,
    CannotOpen,   // The file cannot be opened.
    NotArchive,   // No member header where one must be.
    Damaged,      // Members up to a damaged header were read; see `why`.
};

struct LzhArchive {
    HANDLE file = INVALID_HANDLE_VALUE;
    uint64_t fileSize = 0;
    uint64_t start = 0;        // Offset of the first header: the size of a program in front.
    uint64_t end = 0;          // Offset just after the last member's data.
    std::vector<LzhMemberHeader> members;
    std::string damage;        // Why reading stopped early (empty when it did not).
};

// Opens and reads the directory. With status Damaged, `members` holds what was
// read before the damage and the file stays open.
LzhOpenStatus LzhOpenArchiveFile(const char* path, LzhArchive* archive);
void LzhCloseArchiveFile(LzhArchive* archive);

using LzhDecodeStatus = ArcDecodeStatus;

// Decodes one member into `output`, checking its CRC.
LzhDecodeStatus LzhDecodeMember(const LzhArchive& archive, const LzhMemberHeader& member, LzhWriter output);

// Copies `size` bytes of `file` from `offset` to `output` (raw member copying).
bool LzhCopyBytes(HANDLE file, uint64_t offset, uint64_t size, HANDLE output);

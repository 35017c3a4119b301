#pragma once
// A cabinet, or a set of cabinets, read into memory: its folders with the
// places of their data blocks, and its files. Opening follows the next-cabinet
// names of a set in the cabinet's own folder, so the first cabinet of a set
// shows every file of the set. Every size, count and offset is checked against
// the file before it is used; what does not fit is recorded as damage.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archivers/common/binary_file.h"

// One piece of a data block inside one cabinet file.
struct CabBlockPart {
    uint32_t volume = 0;        // Index into CabArchive::volumes.
    uint64_t dataOffset = 0;    // Where the compressed bytes begin in that file.
    uint16_t compressedSize = 0;
    uint16_t uncompressedSize = 0;  // As the part's header says (0 for all but the last part).
    uint32_t checksum = 0;      // 0: the writer stored none.
    uint8_t reserveSize = 0;    // Bytes of the block's reserve area, just before its data.
};

// One data block as the decoder sees it: usually one part, two or more when
// the block was split between cabinets.
struct CabBlock {
    std::vector<CabBlockPart> parts;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
};

struct CabFolder {
    uint16_t compressionType = 0;
    std::vector<CabBlock> blocks;
    uint64_t uncompressedSize = 0;
    uint64_t compressedSize = 0;
    bool damaged = false;  // A block is missing or out of bounds: the folder cannot be decoded whole.
};

struct CabMember {
    std::string name;          // Listing form in the ANSI code page, "\" separators as stored.
    std::wstring wideName;     // The real name, under which the member is extracted.
    uint32_t size = 0;
    uint32_t folderOffset = 0;
    uint32_t folder = 0;       // Index into CabArchive::folders.
    uint16_t date = 0, time = 0, attributes = 0;
    // Why the member cannot be extracted, or empty: its data begins in a cabinet
    // before the one opened...
    std::string unreadable;
    // The listing form lost characters the code page cannot spell: the member
    // extracts under its real name, but a rewrite would lose that name.
    bool nameUnconvertible = false;
    bool nameTooLong = false;  // Over the format's 255 bytes: listed, never extracted.
};

struct CabVolume {
    std::string path;
    ArcFile file;
    uint64_t start = 0;  // Where the cabinet begins in the file (after a program in front).
    uint32_t size = 0;   // The cabinet's own size.
    uint16_t flags = 0, setId = 0, index = 0;
    uint8_t dataReserve = 0;
    std::string nextName;
};

struct CabArchive {
    std::vector<std::unique_ptr<CabVolume>> volumes;
    std::vector<CabFolder> folders;
    std::vector<CabMember> members;
    std::string damage;   // Empty when every record is sound.
};

enum class CabOpenStatus {
    Ok,
    Damaged,     // A cabinet, but some records are broken (see damage).
    CannotOpen,
    NotCabinet,
};

CabOpenStatus CabOpenArchiveFile(const char* path, CabArchive* archive);
// The folder that holds a member's data, or null when the member names a
// folder the cabinet does not have (a damaged header).
const CabFolder* CabFolderOfMember(const CabArchive& archive, const CabMember& member);

void CabCloseArchiveFile(CabArchive* archive);

// Where a cabinet begins in the file at `path` read so far: 0 for a plain
// cabinet, after the program for a self-extracting one; false when none is found.
bool CabFindCabinetStart(ArcFile* file, uint64_t* start);

#pragma once
// ARJ headers. Every header, the archive's main header first, is
//   0x60 0xEA, a 16-bit size of the basic header (0 ends the archive), the
//   basic header itself (at most 2600 bytes: fixed fields, the name and the
//   comment, each ending in a zero byte), its CRC-32, then extended headers
//   (a 16-bit size, the data and its CRC-32) up to one of size 0,
// and a member's compressed data follows its header. Plain C++ without system
// headers, so that the parser also builds natively for fuzzing.
#include <cstddef>
#include <cstdint>
#include <string>

constexpr uint8_t ArjHeaderId0 = 0x60;
constexpr uint8_t ArjHeaderId1 = 0xEA;
constexpr size_t ArjMaxBasicHeader = 2600;
// The fixed fields of a member header; main headers have as many.
constexpr size_t ArjMinFirstHeader = 30;

enum ArjFlag : uint8_t {
    ArjFlagGarbled = 0x01,   // The member's data is garbled with a password.
    ArjFlagVolume = 0x04,    // Main header: a further volume follows. Member: continued there.
    ArjFlagExtFile = 0x08,   // The member continues one of the volume before; it starts at `startPosition`.
    ArjFlagPathSym = 0x10,   // "\" was turned into "/" in the name.
};

enum ArjFileType : uint8_t {
    ArjTypeBinary = 0,
    ArjTypeText = 1,
    ArjTypeMain = 2,
    ArjTypeFolder = 3,
    ArjTypeVolumeLabel = 4,
    ArjTypeChapter = 5,
    ArjTypeUnixSpecial = 6,  // Links, devices, pipes of ARJ for Unix.
};

enum ArjHostOs : uint8_t {
    ArjOsMsDos = 0,
    ArjOsUnix = 2,
    ArjOsWin95 = 10,
    ArjOsWin32 = 11,
};

struct ArjHeader {
    uint8_t version = 0;
    uint8_t minVersion = 0;
    uint8_t hostOs = 0;
    uint8_t flags = 0;
    uint8_t method = 0;            // Members: 0 stored, 1-3 static Huffman, 4 the fastest.
    uint8_t fileType = 0;
    uint8_t garbleModifier = 0;    // Members: added to each password byte.
    uint8_t encryptionVersion = 0; // Main header: 0 and 1 plain garbling, 2 and more other ciphers.
    // The modification time in the host's own form: Unix time (UTC) from ARJ
    // on Unix, otherwise a local MS-DOS time (low half) and date (high half).
    uint32_t timeStamp = 0;
    uint32_t compressedSize = 0;
    uint32_t originalSize = 0;
    uint32_t crc = 0;              // CRC-32 of the member's (part's) original bytes.
    uint16_t accessMode = 0;       // MS-DOS attributes, or a Unix mode for ARJ on Unix.
    uint32_t startPosition = 0;    // With ArjFlagExtFile: where this part lies in the whole file.
    std::string name;              // Bytes as stored; "\" or "/" separators.
    std::string comment;
    uint64_t headerOffset = 0;     // Where 0x60 0xEA stands.
    uint64_t dataOffset = 0;       // First byte after the extended headers.
};

// Reads bytes of the archive file at an offset; false when they cannot all be read.
typedef bool (*ArjReadAtFunction)(void* context, uint64_t offset, void* data, size_t size);
struct ArjSource {
    ArjReadAtFunction readAt;
    void* context;
    uint64_t size;   // The file's size: nothing beyond it is read or believed.
};

enum class ArjHeaderStatus {
    Ok,
    End,      // The end mark (a header size of 0); dataOffset is just after it.
    Damaged,  // *why says what is wrong.
};

// Reads the header at `offset`. A member header whose data would reach past
// the end of the file is Damaged. Never allocates more than the header's size.
ArjHeaderStatus ArjReadHeader(const ArjSource& source, uint64_t offset, ArjHeader* header,
                              std::string* why);

// True when `bytes` (`size` of them available) begin with something that may be
// a header: the id and a basic header size from 30 to 2600. A cheap test before
// ArjReadHeader while scanning a program for its archive.
bool ArjLooksLikeHeader(const uint8_t* bytes, size_t size);

// CRC-32 (the one of ZIP and gzip) as ARJ uses it for headers and members.
uint32_t ArjCrc32(uint32_t crc, const uint8_t* data, size_t size);

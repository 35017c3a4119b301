#pragma once
// The 512-byte tar header block: numbers (octal, or GNU base-256 for values
// that do not fit), the checksum, the ustar name prefix, pax extended records,
// and the header blocks this library writes (GNU form: "ustar  " magic and a
// ././@LongLink block before a name or link name of 100 bytes or more).
#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t TarBlockSize = 512;

// Field offsets and widths of the header block.
constexpr size_t TarNameOffset = 0, TarNameWidth = 100;
constexpr size_t TarModeOffset = 100, TarModeWidth = 8;
constexpr size_t TarUidOffset = 108, TarGidOffset = 116, TarIdWidth = 8;
constexpr size_t TarSizeOffset = 124, TarSizeWidth = 12;
constexpr size_t TarMtimeOffset = 136, TarMtimeWidth = 12;
constexpr size_t TarChecksumOffset = 148, TarChecksumWidth = 8;
constexpr size_t TarTypeOffset = 156;
constexpr size_t TarLinkOffset = 157, TarLinkWidth = 100;
constexpr size_t TarMagicOffset = 257;
constexpr size_t TarUnameOffset = 265, TarGnameOffset = 297, TarOwnerWidth = 32;
constexpr size_t TarPrefixOffset = 345, TarPrefixWidth = 155;

// Longest GNU long name or link name block and pax header accepted; real
// names are far shorter, so anything bigger is a damaged or hostile archive.
constexpr uint64_t TarLongNameLimit = 64 * 1024;
constexpr uint64_t TarPaxLimit = 1024 * 1024;

bool TarBlockIsZero(const unsigned char* block);
// The stored checksum against the sum of the block (unsigned or, as some old
// archivers wrote it, signed bytes) with the checksum field counted as blanks.
bool TarChecksumMatches(const unsigned char* block);

// A numeric field: octal digits (leading blanks allowed, ended by a blank or
// NUL; an empty field is 0) or base-256 (first byte 0x80 positive, 0xFF
// negative). False when the field is neither or the value passes 63 bits.
bool TarParseNumber(const unsigned char* field, size_t width, int64_t* value);

// The name stored in the block: for ustar ("ustar\0") the prefix, "/" and the
// name; otherwise the name field alone.
std::string TarHeaderName(const unsigned char* block);
std::string TarHeaderLinkName(const unsigned char* block);

// Values of one pax extended header (type 'x').
struct TarPaxValues {
    bool havePath = false, haveLinkPath = false, haveSize = false, haveMtime = false;
    std::string path, linkPath;  // As stored (UTF-8 unless binary is set).
    uint64_t size = 0;
    int64_t mtime = 0;           // Whole seconds; a fraction is dropped.
    bool binaryNames = false;    // hdrcharset=BINARY: the names are bytes, not UTF-8.
    bool sparse = false;         // GNU.sparse.* records: a sparse member.
};
// Parses "<length> <key>=<value>\n" records. False when a record is malformed
// (bad length, no "=", a number that is not one).
bool TarParsePax(const char* data, size_t length, TarPaxValues* values);

// Writing: one header block for a member. `name` and `linkName` must be
// shorter than 100 bytes (the caller writes a long-name block first
// otherwise). Sizes of 8 GiB and more, and times outside the octal range,
// are written in base-256.
struct TarHeaderFields {
    std::string name;
    std::string linkName;
    char type = '0';
    uint32_t mode = 0644;
    uint64_t size = 0;
    int64_t mtime = 0;
};
void TarBuildHeader(const TarHeaderFields& fields, unsigned char* block);
// The ././@LongLink block that announces a long name ('L') or link name ('K')
// of `length` bytes (the terminating NUL included) in the blocks that follow.
void TarBuildLongNameHeader(char type, uint64_t length, unsigned char* block);

#pragma once
// LZH member headers: reading levels 0, 1 and 2 with every size checked against
// the file, and writing level 2.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "archivers/lzh/lzh_codec.h"

enum class LzhMethodKind { Stored, Lh1, Lh4, Lh5, Lh6, Lh7, Folder, Unknown };

struct LzhMemberHeader {
    uint64_t headerOffset = 0;  // Where the header begins in the file.
    uint64_t headerSize = 0;    // All header bytes, extended headers included.
    uint64_t dataOffset = 0;    // Where the compressed data begins.
    char method[6] = {};        // "-lh5-" and a terminating zero.
    LzhMethodKind kind = LzhMethodKind::Unknown;
    uint64_t compressedSize = 0;
    uint64_t originalSize = 0;
    uint16_t crc = 0;
    bool hasCrc = false;        // Level 0 headers of some writers end before the CRC.
    int level = 0;
    char osId = 0;              // 'M', 'U', 'W'... or 0.
    // The member's path with "\" separators (0xFF, "/" and "\" all read as
    // separators), bytes as stored; folder entries without a trailing separator.
    std::string name;
    uint32_t attributes = 0;    // MS-DOS attribute bits.
    bool hasUnixMode = false;
    uint16_t unixMode = 0;
    FILETIME modified = {};     // UTC.
    bool hasModified = false;
    uint16_t dosDate = 0, dosTime = 0;  // Local time, for the member record.
};

struct LzhHeaderSource {
    HANDLE file;
    uint64_t fileSize;
};

enum class LzhHeaderStatus {
    Ok,
    End,          // The end mark (a zero byte) or the end of the file.
    Truncated,    // The header or its data reaches past the end of the file.
    Broken,       // A checksum, size or field is wrong.
};

// Reads the header at `offset`. `why` gets a short reason when not Ok or End.
LzhHeaderStatus LzhReadHeader(const LzhHeaderSource& source, uint64_t offset, LzhMemberHeader* header,
                              std::string* why);

// True when `bytes` (at least 22 of them, the rest of the file being `available`
// bytes long) look like the start of a member header; used to find the archive
// inside a self-extracting program.
bool LzhLooksLikeHeader(const uint8_t* bytes, size_t available);

LzhMethodKind LzhKindOf(const char* method);
bool LzhCodecMethod(LzhMethodKind kind, LzhMethod* method);

struct LzhNewHeader {
    const char* method;          // "-lh5-" ...
    uint64_t compressedSize;
    uint64_t originalSize;
    uint16_t crc;
    std::string name;            // "\" separators; for a folder entry the folder.
    bool isFolder;
    uint32_t attributes;         // MS-DOS attribute bits.
    FILETIME modified, created, accessed;  // UTC.
};

// A level-2 header: Windows time stamps, attributes, the name split into the
// directory (0xFF separators) and file name extended headers, the header CRC,
// 64-bit sizes when needed. Its length depends only on the name and on whether
// the sizes fit 32 bits, so it can be rewritten in place once the sizes are known.
std::vector<uint8_t> LzhBuildLevel2Header(const LzhNewHeader& header);

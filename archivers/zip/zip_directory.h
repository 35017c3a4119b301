#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "archivers/common/binary_file.h"

// Record signatures and fixed sizes of the ZIP format.
constexpr uint32_t LocalHeaderSignature = 0x04034b50;
constexpr uint32_t CentralHeaderSignature = 0x02014b50;
constexpr uint32_t EndRecordSignature = 0x06054b50;
constexpr uint32_t Zip64EndRecordSignature = 0x06064b50;
constexpr uint32_t Zip64LocatorSignature = 0x07064b50;
constexpr uint32_t DataDescriptorSignature = 0x08074b50;
constexpr size_t LocalHeaderSize = 30;
constexpr size_t CentralHeaderSize = 46;
constexpr size_t EndRecordSize = 22;
constexpr size_t Zip64EndRecordSize = 56;
constexpr size_t Zip64LocatorSize = 20;

constexpr uint16_t FlagEncrypted = 0x0001;
constexpr uint16_t FlagDataDescriptor = 0x0008;
constexpr uint16_t FlagUtf8Name = 0x0800;
constexpr uint16_t MethodStored = 0;
constexpr uint16_t MethodDeflated = 8;

// One member as the central directory describes it; the central directory is
// the authority for sizes, CRC and names (local headers may carry zeros when a
// data descriptor follows the data).
struct ZipMember {
    std::string storedName;     // Name bytes as stored in the archive.
    std::string name;           // Listing form in the ANSI code page ('/' kept as stored).
    std::wstring wideName;      // The real name, under which the member is extracted.
    uint16_t versionMadeBy = 0;
    uint16_t versionNeeded = 0;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint16_t dosTime = 0;
    uint16_t dosDate = 0;
    uint32_t crc = 0;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    uint64_t localHeaderOffset = 0;  // Absolute position in the file (prefix included).
    uint16_t internalAttributes = 0;
    uint32_t externalAttributes = 0;
    std::string centralExtra;   // Extra fields of the central header, as stored.
    std::string comment;

    bool IsEncrypted() const { return (flags & FlagEncrypted) != 0; }
    bool IsFolder() const;
    bool IsSymbolicLink() const;
};

struct ZipDirectory {
    std::vector<ZipMember> members;
    uint64_t fileSize = 0;
    uint64_t prefixSize = 0;       // Bytes before the archive proper (a self-extracting stub).
    uint64_t centralOffset = 0;    // Absolute position of the central directory.
    uint64_t centralSize = 0;
    std::string comment;
};

enum class ZipStatus {
    Ok,
    CannotOpen,     // The file cannot be opened or read.
    NotZip,         // No end record: not a ZIP archive.
    Damaged,        // Records point outside the file, or do not parse.
    Unsupported,    // Multi-volume archives and the like.
};

// Reads the end record (searched backwards from the end, so that a prefix such as
// a self-extracting program is allowed), the ZIP64 end record when present, and
// the whole central directory, checking every size and offset against the file.
ZipStatus ReadZipDirectory(ArcFile* file, ZipDirectory* directory, std::string* detail);
ZipStatus ReadZipDirectory(const char* path, ZipDirectory* directory, std::string* detail);

// Local headers read ahead for a pass over the members in directory order: a
// read per header costs a seek and a read (a few microseconds each under
// Wine), one read of the span of the headers that follow closely costs one.
struct ZipHeaderWindow {
    uint64_t start = 0;
    std::vector<uint8_t> bytes;
};

// Position of a member's data (after its local header) and checks that the local
// header is where the central directory says and the data lies inside the file.
// With a window, the header comes from it when it lies inside, and otherwise the
// window is filled from this member's header on: it then spans the headers of
// the members after it whose headers follow at rising offsets within 64 KiB.
ZipStatus LocateMemberData(ArcFile* file, const ZipDirectory& directory, const ZipMember& member,
                           uint64_t* dataStart, std::string* detail, ZipHeaderWindow* window = nullptr,
                           size_t memberIndex = 0);


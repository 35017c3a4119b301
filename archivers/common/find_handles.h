#pragma once
// Archive handles for <prefix>OpenArchive, FindFirst, FindNext and CloseArchive.
// A library reads the archive's directory once at OpenArchive into an
// ArcListing and hands it to ArcOpenHandle; the kit answers FindFirst and
// FindNext from it. Handles are small numbers, never pointers, so a stale or
// invented handle is recognised and refused.
#include <cstdint>
#include <string>
#include <vector>

#include "archivers/common/archiver_api.h"

struct ArcListedMember {
    std::string name;           // As reported: the archive's bytes, "\" or "/" separators.
    uint64_t uncompressedSize = 0;
    uint64_t compressedSize = 0;
    uint32_t crc = 0;
    uint32_t flag = 0;
    uint32_t osType = ArcOsMsDos;
    uint16_t date = 0;          // MS-DOS date and time, local time.
    uint16_t time = 0;
    uint32_t attributes = 0;    // FILE_ATTRIBUTE_* bits.
    char method[8] = {};        // For example "-lh5-".
    uint64_t dataOffset = 0;    // Free for the library (where the member's data begins...).
};

struct ArcListing {
    std::vector<ArcListedMember> members;
    // Free for the library; released with `releaseState` when the handle closes.
    void* libraryState = nullptr;
    void (*releaseState)(void*) = nullptr;
};

// Most handles open at the same time in one process.
constexpr int ArcMaxOpenHandles = 64;

// Takes ownership of `listing` (allocated with new). Returns 0 when all handles
// are in use (the listing is then deleted).
HARC ArcOpenHandle(ArcListing* listing);
// The listing of an open handle, or nullptr.
ArcListing* ArcHandleListing(HARC archive);
// Closes the handle: ArcOk, or ArcErrorHandle for a handle that is not open.
int ArcCloseHandle(HARC archive);

// FindFirst: starts a search for members matching `wildcard` (nullptr, "" or
// "*.*" means all). Both answer ArcOk with *member filled, ArcNoMoreMembers at the end,
// or ArcErrorHandle. A null member pointer is refused with ArcErrorHandle.
int ArcFindFirstMember(HARC archive, const char* wildcard, ArcMemberInfo* member);
int ArcFindNextMember(HARC archive, ArcMemberInfo* member);

// The whole size (compressed or not) of the member that the last FindFirst or
// FindNext of the handle reported. False for a closed handle, before the first
// search, after the last member, or for a null `size`.
bool ArcFoundMemberSize(HARC archive, bool compressed, LONGLONG* size);

// The two size exports of a library with the given prefix, answered by the kit.
#define ARC_SIZE_EX_EXPORTS(prefix)                                                    \
    extern "C" BOOL WINAPI prefix##GetOriginalSizeEx(HARC archive, LONGLONG* size) {   \
        return ArcFoundMemberSize(archive, false, size) ? TRUE : FALSE;                \
    }                                                                                  \
    extern "C" BOOL WINAPI prefix##GetCompressedSizeEx(HARC archive, LONGLONG* size) { \
        return ArcFoundMemberSize(archive, true, size) ? TRUE : FALSE;                 \
    }

// Fills the record: sizes (capped at 0xFFFFFFFF with ArcFlagSizeOver32 set when
// either is 4 GiB or more), ratio per mille (0 for an empty
// member, capped at 65535), date, time, name (cut before a double-byte
// character that does not fit), method and attribute text; reserved bytes 0.
void ArcFillMemberInfo(const ArcListedMember& source, ArcMemberInfo* member);
// Attribute text of five characters: "r", "h", "s", "d", "a" for read-only,
// hidden, system, folder and archive, "-" for each one not set ("---d-").
void ArcFormatAttributes(uint32_t attributes, char* text, size_t capacity);
uint16_t ArcRatioPerMille(uint64_t compressedSize, uint64_t uncompressedSize);

#pragma once
// The Common Archiver API as our bundled libraries publish it: the per-member
// record, the archive handle, the exported function types and the result codes.
// A caller loads a library, looks up <prefix><Function> (for example UnlhaFindFirst)
// and calls it through these types; every export uses the standard Windows
// calling convention and undecorated names.
#include <windows.h>

#include <cstddef>
#include <cstdint>

typedef HANDLE HARC;

// Room for a member's name in the record, terminating zero included.
constexpr size_t ArcMemberNameCapacity = 513;

// One member as FindFirst and FindNext report it: 560 bytes, little-endian,
// no padding. The name uses "/" or "\" as separator and is in the system's
// ANSI code page (Shift-JIS on Japanese systems), exactly as stored.
#pragma pack(push, 1)
struct ArcMemberInfo {
    uint32_t uncompressedSize;  // Bytes before compression (low 32 bits).
    uint32_t compressedSize;    // Bytes inside the archive (low 32 bits).
    uint32_t crc;               // The member's checksum as the format stores it.
    uint32_t flag;              // Library-specific flag word.
    uint32_t osType;            // Operating-system code (ArcOsType).
    uint16_t ratio;             // compressedSize per mille of uncompressedSize.
    uint16_t date;              // MS-DOS date.
    uint16_t time;              // MS-DOS time.
    char fileName[ArcMemberNameCapacity];
    uint8_t reserved1[3];
    char attribute[8];          // For example "--a--"; see ArcFormatAttributes.
    char method[8];             // For example "-lh5-".
    uint8_t reserved2[2];
};
#pragma pack(pop)

static_assert(sizeof(ArcMemberInfo) == 560, "the member record is 560 bytes");
static_assert(offsetof(ArcMemberInfo, uncompressedSize) == 0, "");
static_assert(offsetof(ArcMemberInfo, compressedSize) == 4, "");
static_assert(offsetof(ArcMemberInfo, crc) == 8, "");
static_assert(offsetof(ArcMemberInfo, flag) == 12, "");
static_assert(offsetof(ArcMemberInfo, osType) == 16, "");
static_assert(offsetof(ArcMemberInfo, ratio) == 20, "");
static_assert(offsetof(ArcMemberInfo, date) == 22, "");
static_assert(offsetof(ArcMemberInfo, time) == 24, "");
static_assert(offsetof(ArcMemberInfo, fileName) == 26, "");
static_assert(offsetof(ArcMemberInfo, reserved1) == 539, "");
static_assert(offsetof(ArcMemberInfo, attribute) == 542, "");
static_assert(offsetof(ArcMemberInfo, method) == 550, "");
static_assert(offsetof(ArcMemberInfo, reserved2) == 558, "");

// ArcMemberInfo::flag bit of every bundled library: a size of the member is
// 4 GiB or more and its field holds 0xFFFFFFFF; <prefix>GetOriginalSizeEx and
// <prefix>GetCompressedSizeEx give the whole sizes of the member last found.
constexpr uint32_t ArcFlagSizeOver32 = 0x40000000u;

// Operating-system codes in ArcMemberInfo::osType.
enum ArcOsType : uint32_t {
    ArcOsMsDos = 0,
    ArcOsWindows = 1,  // Win32 (FAT or NTFS).
    ArcOsUnix = 2,
    ArcOsOther = 3,
    ArcOsUnknown = 0xFFFFFFFFu,
};

// Check modes of <prefix>CheckArchive.
enum ArcCheckMode : int {
    ArcCheckBasic = 1,  // The headers are sound.
    ArcCheckFull = 2,   // Every member decodes and its checksum matches.
};

// Results of the command function, FindFirst and FindNext. 0 is success;
// FindFirst and FindNext answer -1 when no further member matches.
enum ArcResult : int {
    ArcOk = 0,
    ArcNoMoreMembers = -1,
    ArcErrorCommand = 0x8001,         // The command line cannot be understood.
    ArcErrorArchiveOpen = 0x8002,     // The archive cannot be opened or read.
    ArcErrorNotArchive = 0x8003,      // The file is not an archive of this format.
    ArcErrorHeaderBroken = 0x8004,    // A header is damaged or points past the end.
    ArcErrorDataBroken = 0x8005,      // Compressed data is damaged or truncated.
    ArcErrorCrc = 0x8006,             // A member's checksum does not match.
    ArcErrorMethod = 0x8007,          // A compression method this library cannot handle.
    ArcErrorFileCreate = 0x8008,      // An output file or folder cannot be created.
    ArcErrorFileWrite = 0x8009,       // Writing an output file failed (disk full...).
    ArcErrorSourceOpen = 0x800A,      // A file to be added cannot be opened or read.
    ArcErrorNoMatch = 0x800B,         // No member or file matched the member list.
    ArcErrorUnsafeName = 0x800C,      // A member name had to be confined or renamed.
    ArcErrorNameTooLong = 0x800D,     // A member's output path would be too long; skipped.
    ArcErrorSkippedMember = 0x800E,   // A member was skipped (link, device...).
    ArcErrorHandle = 0x800F,          // The archive handle is not open.
    ArcErrorTooManyHandles = 0x8010,  // No free archive handle.
    ArcErrorOutOfMemory = 0x8011,     // A size is beyond what the library accepts.
    ArcErrorNotSupported = 0x8012,    // The command or switch is not offered.
    ArcErrorTemporaryFile = 0x8013,   // The replacement archive cannot be written or swapped in.
    ArcErrorTooManyMembers = 0x8014,  // The archive holds more members than accepted.
    ArcErrorPassword = 0x8015,        // No password given, or a wrong one.
};

// The exported functions, named <prefix> followed by the part after "Arc".
typedef WORD(WINAPI* ArcGetVersionFunction)();
typedef BOOL(WINAPI* ArcCheckArchiveFunction)(LPCSTR archivePath, int mode);
// The command function itself is named by the bare prefix (Unlha, UnZip, ...).
// It writes its report into `output`, never more than `outputSize` bytes
// including the terminating zero.
typedef int(WINAPI* ArcCommandFunction)(HWND owner, LPCSTR commandLine, LPSTR output,
                                        DWORD outputSize);
typedef HARC(WINAPI* ArcOpenArchiveFunction)(HWND owner, LPCSTR archivePath, DWORD mode);
typedef int(WINAPI* ArcFindFirstFunction)(HARC archive, LPCSTR wildcard, ArcMemberInfo* member);
typedef int(WINAPI* ArcFindNextFunction)(HARC archive, ArcMemberInfo* member);
typedef int(WINAPI* ArcCloseArchiveFunction)(HARC archive);
// <prefix>GetOriginalSizeEx, <prefix>GetCompressedSizeEx: the 64-bit size of the
// member that FindFirst or FindNext reported last; FALSE when there is none.
typedef BOOL(WINAPI* ArcGetSizeExFunction)(HARC archive, LONGLONG* size);

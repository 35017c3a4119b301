#pragma once
// The structure of RAR archives (RAR 1.5 to 4.x and RAR 5): what the headers
// of one volume say, and the members of a whole volume set joined from them.
// This part knows nothing of Windows: volumes are read through RarSource, so
// the same code runs inside unrar32.dll and in the native fuzz programs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rar {

enum class Status {
    ok,
    not_rar,         // No RAR signature where one was looked for.
    damaged,         // A header is damaged, or points past the end of the file.
    need_password,   // The headers are encrypted and no password was given.
    wrong_password,  // The password does not open the headers.
    unsupported,     // A format feature this reader does not handle.
    out_of_memory,
    read_failed,
};

// Random access to one volume.
struct RarSource {
    void* context = nullptr;
    // Reads exactly `size` bytes at `offset`; false when that is not possible.
    bool (*readAt)(void* context, uint64_t offset, void* buffer, size_t size) = nullptr;
    uint64_t size = 0;
};

// The password in the two forms the formats derive keys from: RAR 5 takes
// UTF-8, RAR 1.5-4.x UTF-16 little-endian. Wiped by RarWipePassword.
struct RarPassword {
    std::string utf8;
    std::u16string utf16;
    bool given = false;
};
void RarWipePassword(RarPassword* password);

enum class RarFormat { rar4, rar5 };

// How a member's data is encrypted.
struct RarEncryption {
    bool encrypted = false;
    int scheme = 0;           // 3: AES-128 with the SHA-1 key of RAR 3; 5: AES-256 of RAR 5.
    uint8_t salt[16] = {};
    size_t saltSize = 0;      // 8 for scheme 3 (0 when the member has no salt), 16 for scheme 5.
    uint8_t iv[16] = {};      // Scheme 5 only; scheme 3 derives it from the password.
    unsigned kdfCount = 0;    // Scheme 5: log2 of the PBKDF2 iterations.
    bool hasCheck = false;    // Scheme 5: an 8-byte password check value follows.
    uint8_t check[8] = {};
    bool useMac = false;      // Scheme 5: the CRC and hash are keyed (HMAC) values.
};

// Member data stored in one volume.
struct RarSegment {
    size_t volume = 0;
    uint64_t offset = 0;
    uint64_t size = 0;
};

enum class RarRedirect { none, unix_symlink, windows_symlink, junction, hard_link, file_copy };

struct RarMember {
    // The stored name: RAR 5 UTF-8; RAR 4 bytes in the creator's code page.
    std::string storedName;
    bool nameIsUtf8 = false;
    // RAR 4's Unicode form of the name, when the archive carries one.
    std::u16string unicodeName;
    bool hasUnicodeName = false;

    uint64_t unpackedSize = 0;
    uint64_t packedSize = 0;        // Summed over every volume's part.
    bool sizeUnknown = false;       // RAR 5: the unpacked size was not known when packing.
    uint32_t crc = 0;
    bool hasCrc = false;
    uint8_t blake2sp[32] = {};
    bool hasBlake2sp = false;
    uint32_t attributes = 0;        // As stored: Windows attribute bits or a Unix mode.
    unsigned hostOs = 0;            // RAR 4: 0 MS-DOS, 1 OS/2, 2 Windows, 3 Unix...; RAR 5: 0 Windows, 1 Unix.
    bool unixAttributes = false;

    // Modification time. RAR 4 keeps a local MS-DOS time (dosTime) refined by
    // extraSeconds100ns; RAR 5 keeps UTC (fileTimeUtc, 100 ns units since 1601).
    bool hasTime = false;
    bool timeIsUtc = false;
    uint32_t dosTime = 0;
    uint64_t extraTime100ns = 0;
    uint64_t fileTimeUtc = 0;

    bool folder = false;
    bool solid = false;             // Continues the previous member's compression state.
    unsigned method = 0;            // 0 stored, 1 to 5 compressed (RAR 4's 0x30-0x35 minus 0x30).
    unsigned unpackVersion = 0;     // 15, 20, 26, 29, 36 (RAR 4) or 50, 70 (RAR 5).
    uint64_t windowSize = 0;
    RarRedirect redirect = RarRedirect::none;
    std::string redirectTarget;     // As stored (UTF-8 for RAR 5).
    RarEncryption encryption;

    std::vector<RarSegment> segments;
    bool continuesBefore = false;   // The first part found continues one in an earlier volume.
    bool continuesAfter = false;    // The last part found continues in a volume that is missing.
    bool truncated = false;         // Its data runs past the end of its volume.
};

// What one volume's headers say.
struct RarVolume {
    RarFormat format = RarFormat::rar5;
    uint64_t signatureOffset = 0;
    bool isVolume = false;          // Part of a multi-volume set.
    bool firstVolume = false;
    bool newNaming = false;         // RAR 4: name.partN.rar rather than name.rNN.
    bool solid = false;
    bool headersEncrypted = false;
    bool hasEnd = false;            // An end-of-archive block was read.
    bool moreVolumes = false;       // The end block says another volume follows.
    uint64_t volumeNumber = 0;      // RAR 5, counted from 0 (0 when the header has none).
    struct Part {
        RarMember member;           // With one segment (this volume's data).
        bool splitBefore = false;
        bool splitAfter = false;
    };
    std::vector<Part> parts;
    // Set when parsing stopped at damage; the parts before it are sound.
    bool damaged = false;
    std::string damage;
};

struct RarArchive {
    RarFormat format = RarFormat::rar5;
    bool solid = false;
    bool headersEncrypted = false;
    bool damaged = false;           // Some volume's headers ended in damage.
    std::string damage;
    bool missingVolume = false;     // A split member continues in a volume that is not there.
    std::vector<RarMember> members;
};

// Derived keys are expensive (hundreds of thousands of hash rounds), so they
// are kept per salt for the length of one operation. Wiped on destruction.
struct RarKeyCache;
RarKeyCache* RarCreateKeyCache();
void RarDestroyKeyCache(RarKeyCache* cache);

// Finds the signature: at offset 0, or, when the file begins with "MZ" (a
// self-extracting program), within the first 4 MB.
Status RarFindSignature(const RarSource& source, RarFormat* format, uint64_t* offset);

// Reads the headers of one volume. `password` may be null; with encrypted
// headers the result is then need_password. Damage after the signature and
// main header leaves the volume with the parts read so far, damaged set, and
// Status::ok.
Status RarReadVolume(const RarSource& source, size_t volumeIndex, const RarPassword* password,
                     RarKeyCache* keys, RarVolume* volume);

// Joins the parts of consecutive volumes into members.
void RarJoinVolumes(const std::vector<RarVolume>& volumes, RarArchive* archive);

// The name of the volume after `path` ("a.part1.rar" -> "a.part2.rar";
// "a.rar" -> "a.r00" -> "a.r01"); empty when none can be made.
std::string RarNextVolumeName(const std::string& path, bool newNaming);
// The name of the first volume of the set `path` belongs to, or `path` itself.
std::string RarFirstVolumeName(const std::string& path, bool newNaming);

}  // namespace rar

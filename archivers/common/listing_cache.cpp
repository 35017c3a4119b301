#include "archivers/common/listing_cache.h"

#include <windows.h>

#include <memory>
#include <utility>

namespace {

struct Remembered {
    bool valid = false;
    ArcFileKey key;
    ArcFileVerdicts verdicts;
    ArcListing* listing = nullptr;
};

SRWLOCK cacheLock = SRWLOCK_INIT;
Remembered remembered;

bool SameFile(const ArcFileKey& a, const ArcFileKey& b) {
    return a.path == b.path && a.size == b.size && a.writeTime == b.writeTime && a.volume == b.volume &&
           a.fileIndex == b.fileIndex && a.endsDigest == b.endsDigest;
}

// FNV-1a over `size` bytes, continuing from `digest`.
uint64_t Digest(uint64_t digest, const unsigned char* bytes, DWORD size) {
    for (DWORD i = 0; i < size; ++i) digest = (digest ^ bytes[i]) * 0x100000001b3ull;
    return digest;
}

// The digest of the file's first and last EndBytes bytes (all of a small file).
bool DigestEnds(HANDLE file, uint64_t size, uint64_t* digest) {
    const DWORD EndBytes = 4096;
    unsigned char buffer[4096];
    *digest = 0xcbf29ce484222325ull;
    DWORD got = 0;
    DWORD first = size < EndBytes ? static_cast<DWORD>(size) : EndBytes;
    if (!ReadFile(file, buffer, first, &got, nullptr) || got != first) return false;
    *digest = Digest(*digest, buffer, got);
    if (size <= EndBytes) return true;
    LARGE_INTEGER last;
    last.QuadPart = static_cast<LONGLONG>(size - EndBytes);
    if (!SetFilePointerEx(file, last, nullptr, FILE_BEGIN)) return false;
    if (!ReadFile(file, buffer, EndBytes, &got, nullptr) || got != EndBytes) return false;
    *digest = Digest(*digest, buffer, got);
    return true;
}

void DropListing() {
    if (!remembered.listing) return;
    if (remembered.listing->releaseState) remembered.listing->releaseState(remembered.listing->libraryState);
    delete remembered.listing;
    remembered.listing = nullptr;
}

// Frees a kept listing when the library is unloaded.
struct ForgetAtExit {
    ~ForgetAtExit() { ArcForgetFiles(); }
} forgetAtExit;

}  // namespace

bool ArcFileKeyOf(const char* path, ArcFileKey* key) {
    if (!path || !key) return false;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION information;
    bool known = GetFileInformationByHandle(file, &information) != 0 &&
                 !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    uint64_t size = (static_cast<uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    if (known) known = DigestEnds(file, size, &key->endsDigest);
    CloseHandle(file);
    if (!known) return false;
    key->path = path;
    key->size = size;
    key->writeTime = (static_cast<uint64_t>(information.ftLastWriteTime.dwHighDateTime) << 32) |
                     information.ftLastWriteTime.dwLowDateTime;
    key->volume = information.dwVolumeSerialNumber;
    key->fileIndex = (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    return true;
}

void ArcRememberFile(const ArcFileKey& key, ArcFileVerdicts verdicts, ArcListing* listing) {
    // Everything that allocates happens before the lock is taken: a failed
    // allocation must not leave the lock held.
    std::unique_ptr<ArcListing> owned(listing);
    Remembered fresh;
    fresh.valid = true;
    fresh.key = key;
    AcquireSRWLockExclusive(&cacheLock);
    if (!remembered.valid || !SameFile(remembered.key, key)) {
        DropListing();
        std::swap(remembered, fresh);
    }
    if (verdicts.basic >= 0) remembered.verdicts.basic = verdicts.basic;
    if (verdicts.full >= 0) remembered.verdicts.full = verdicts.full;
    if (owned) {
        DropListing();
        remembered.listing = owned.release();
    }
    ReleaseSRWLockExclusive(&cacheLock);
}

ArcFileVerdicts ArcRecallVerdicts(const ArcFileKey& key) {
    AcquireSRWLockShared(&cacheLock);
    ArcFileVerdicts verdicts = remembered.valid && SameFile(remembered.key, key) ? remembered.verdicts
                                                                                : ArcFileVerdicts();
    ReleaseSRWLockShared(&cacheLock);
    return verdicts;
}

ArcListing* ArcTakeListing(const ArcFileKey& key) {
    AcquireSRWLockExclusive(&cacheLock);
    ArcListing* listing = nullptr;
    if (remembered.valid && SameFile(remembered.key, key)) {
        listing = remembered.listing;
        remembered.listing = nullptr;
    }
    ReleaseSRWLockExclusive(&cacheLock);
    return listing;
}

void ArcForgetFiles() {
    Remembered empty;
    AcquireSRWLockExclusive(&cacheLock);
    DropListing();
    std::swap(remembered, empty);
    ReleaseSRWLockExclusive(&cacheLock);
}

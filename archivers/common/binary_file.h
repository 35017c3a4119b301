#pragma once
// Binary files with 64-bit positions and sizes (archives and members may pass
// 4 GB), for reading archives and writing new ones, and the little-endian
// field access of the archive records. Plain record: open, use, close; every
// call reports failure in its result.
#include <windows.h>

#include <cstddef>
#include <cstdint>

struct ArcFile {
    HANDLE handle = INVALID_HANDLE_VALUE;
    uint64_t size = 0;  // Size at opening (reading) or bytes written so far (writing).
};

// How a file is opened for reading.
enum ArcOpenFlags : unsigned {
    ArcOpenShareRead = 0,        // Others may read the file meanwhile, not write it.
    ArcOpenShareWrite = 1,       // Others may also write it (a file another program still has open).
    ArcOpenSequential = 2,       // Mostly read from start to end: the system reads ahead.
};

bool ArcOpenForReading(ArcFile* file, const char* path, unsigned flags = ArcOpenShareRead);
bool ArcOpenForReadingW(ArcFile* file, const wchar_t* path, unsigned flags = ArcOpenShareRead);
// Creates (or truncates) a file for writing; the caller deletes it on failure.
bool ArcCreateForWriting(ArcFile* file, const char* path);
void ArcCloseFile(ArcFile* file);
bool ArcFileOpen(const ArcFile& file);

bool ArcSeekTo(ArcFile* file, uint64_t position);
uint64_t ArcCurrentPosition(ArcFile* file);
// Reads up to `length` bytes from the current position; *got gets the count
// (0 at the end of the file).
bool ArcReadSome(ArcFile* file, void* buffer, size_t length, size_t* got);
// Reads exactly `length` bytes; false on a short read or an error.
bool ArcReadExactly(ArcFile* file, void* buffer, size_t length);
// Reads exactly `length` bytes at `position`.
bool ArcReadAt(ArcFile* file, uint64_t position, void* buffer, size_t length);
bool ArcWriteAll(ArcFile* file, const void* buffer, size_t length);
bool ArcWriteAt(ArcFile* file, uint64_t position, const void* buffer, size_t length);
// Cuts the file at the current position (used when a member is written again).
bool ArcTruncateHere(ArcFile* file);

// The same reading for a handle that a library keeps itself.
bool ArcSeekHandle(HANDLE handle, uint64_t position);
bool ArcReadHandleSome(HANDLE handle, void* buffer, size_t length, size_t* got);
bool ArcReadHandleExactly(HANDLE handle, void* buffer, size_t length);
bool ArcReadHandleAt(HANDLE handle, uint64_t position, void* buffer, size_t length);

inline uint16_t ArcGet16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ArcGet32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t ArcGet64(const uint8_t* p) {
    return static_cast<uint64_t>(ArcGet32(p)) | (static_cast<uint64_t>(ArcGet32(p + 4)) << 32);
}
inline void ArcPut16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void ArcPut32(uint8_t* p, uint32_t v) {
    ArcPut16(p, static_cast<uint16_t>(v));
    ArcPut16(p + 2, static_cast<uint16_t>(v >> 16));
}
inline void ArcPut64(uint8_t* p, uint64_t v) {
    ArcPut32(p, static_cast<uint32_t>(v));
    ArcPut32(p + 4, static_cast<uint32_t>(v >> 32));
}

#pragma once
// Binary files with 64-bit positions for reading and writing cabinets, and the
// little-endian field access of the cabinet records.
#include <windows.h>

#include <cstddef>
#include <cstdint>

struct CabFile {
    HANDLE handle = INVALID_HANDLE_VALUE;
    uint64_t size = 0;  // Size at opening.
};

bool CabOpenForReading(CabFile* file, const char* path);
// The same by a real (UTF-16) path.
bool CabOpenForReadingWide(CabFile* file, const wchar_t* path);
// Creates (or truncates) a file for writing; the caller deletes it on failure.
bool CabCreateForWriting(CabFile* file, const char* path);
void CabCloseFile(CabFile* file);
// Reads exactly `length` bytes at `position`; false on a short read.
bool CabReadAt(CabFile* file, uint64_t position, void* buffer, size_t length);
bool CabWriteAll(CabFile* file, const void* buffer, size_t length);
bool CabWriteAt(CabFile* file, uint64_t position, const void* buffer, size_t length);
// Reads up to `length` bytes from the current position; *got gets the count.
bool CabReadSome(CabFile* file, void* buffer, size_t length, size_t* got);

inline uint16_t CabGet16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t CabGet32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void CabPut16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void CabPut32(uint8_t* p, uint32_t v) {
    CabPut16(p, static_cast<uint16_t>(v));
    CabPut16(p + 2, static_cast<uint16_t>(v >> 16));
}

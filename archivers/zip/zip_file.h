#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

// A binary file with 64-bit positions (archives and members may pass 4 GB).
// Plain record: open, use, close; every call reports failure in its result.
struct ZipFile {
    HANDLE handle = INVALID_HANDLE_VALUE;
    uint64_t size = 0;  // Size at opening (reading) or bytes written so far (writing).
};

bool OpenForReading(ZipFile* file, const char* path);
// Creates (or truncates) a file for writing; the caller deletes it on failure.
bool CreateForWriting(ZipFile* file, const char* path);
void CloseFile(ZipFile* file);

bool SeekTo(ZipFile* file, uint64_t position);
uint64_t CurrentPosition(ZipFile* file);
// Reads exactly `length` bytes; false on a short read or an error.
bool ReadExactly(ZipFile* file, void* buffer, size_t length);
// Reads exactly `length` bytes at `position`.
bool ReadAt(ZipFile* file, uint64_t position, void* buffer, size_t length);
bool WriteAll(ZipFile* file, const void* buffer, size_t length);
// Cuts the file at the current position (used when a member is written again).
bool TruncateHere(ZipFile* file);

// Little-endian field access for the ZIP records.
inline uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t Get64(const uint8_t* p) {
    return static_cast<uint64_t>(Get32(p)) | (static_cast<uint64_t>(Get32(p + 4)) << 32);
}
inline void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(uint8_t* p, uint32_t v) {
    Put16(p, static_cast<uint16_t>(v));
    Put16(p + 2, static_cast<uint16_t>(v >> 16));
}
inline void Put64(uint8_t* p, uint64_t v) {
    Put32(p, static_cast<uint32_t>(v));
    Put32(p + 4, static_cast<uint32_t>(v >> 32));
}

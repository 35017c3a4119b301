#include "archivers/common/binary_file.h"

namespace {

// ReadFile and WriteFile take 32-bit counts; larger requests go in pieces.
constexpr size_t MaxChunk = 0x40000000u;

DWORD ShareOf(unsigned flags) {
    return (flags & ArcOpenShareWrite) ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ;
}

DWORD AttributesOf(unsigned flags) {
    return (flags & ArcOpenSequential) ? FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN : FILE_ATTRIBUTE_NORMAL;
}

bool TakeSize(ArcFile* file) {
    if (file->handle == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file->handle, &size)) {
        ArcCloseFile(file);
        return false;
    }
    file->size = static_cast<uint64_t>(size.QuadPart);
    return true;
}

}  // namespace

bool ArcOpenForReading(ArcFile* file, const char* path, unsigned flags) {
    file->handle = CreateFileA(path, GENERIC_READ, ShareOf(flags), nullptr, OPEN_EXISTING, AttributesOf(flags), nullptr);
    return TakeSize(file);
}

bool ArcOpenForReadingW(ArcFile* file, const wchar_t* path, unsigned flags) {
    file->handle = CreateFileW(path, GENERIC_READ, ShareOf(flags), nullptr, OPEN_EXISTING, AttributesOf(flags), nullptr);
    return TakeSize(file);
}

bool ArcCreateForWriting(ArcFile* file, const char* path) {
    file->handle = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    file->size = 0;
    return file->handle != INVALID_HANDLE_VALUE;
}

void ArcCloseFile(ArcFile* file) {
    if (file->handle != INVALID_HANDLE_VALUE) CloseHandle(file->handle);
    file->handle = INVALID_HANDLE_VALUE;
}

bool ArcFileOpen(const ArcFile& file) { return file.handle != INVALID_HANDLE_VALUE; }

bool ArcSeekHandle(HANDLE handle, uint64_t position) {
    LARGE_INTEGER target;
    target.QuadPart = static_cast<LONGLONG>(position);
    return SetFilePointerEx(handle, target, nullptr, FILE_BEGIN) != 0;
}

bool ArcReadHandleSome(HANDLE handle, void* buffer, size_t length, size_t* got) {
    DWORD chunk = length > MaxChunk ? static_cast<DWORD>(MaxChunk) : static_cast<DWORD>(length);
    DWORD read = 0;
    *got = 0;
    if (!ReadFile(handle, buffer, chunk, &read, nullptr)) return false;
    *got = read;
    return true;
}

bool ArcReadHandleExactly(HANDLE handle, void* buffer, size_t length) {
    uint8_t* out = static_cast<uint8_t*>(buffer);
    while (length > 0) {
        size_t got = 0;
        if (!ArcReadHandleSome(handle, out, length, &got) || got == 0) return false;
        out += got;
        length -= got;
    }
    return true;
}

bool ArcReadHandleAt(HANDLE handle, uint64_t position, void* buffer, size_t length) {
    return ArcSeekHandle(handle, position) && ArcReadHandleExactly(handle, buffer, length);
}

bool ArcSeekTo(ArcFile* file, uint64_t position) { return ArcSeekHandle(file->handle, position); }

uint64_t ArcCurrentPosition(ArcFile* file) {
    LARGE_INTEGER zero, position;
    zero.QuadPart = 0;
    if (!SetFilePointerEx(file->handle, zero, &position, FILE_CURRENT)) return 0;
    return static_cast<uint64_t>(position.QuadPart);
}

bool ArcReadSome(ArcFile* file, void* buffer, size_t length, size_t* got) {
    return ArcReadHandleSome(file->handle, buffer, length, got);
}

bool ArcReadExactly(ArcFile* file, void* buffer, size_t length) {
    return ArcReadHandleExactly(file->handle, buffer, length);
}

bool ArcReadAt(ArcFile* file, uint64_t position, void* buffer, size_t length) {
    return ArcReadHandleAt(file->handle, position, buffer, length);
}

bool ArcWriteAll(ArcFile* file, const void* buffer, size_t length) {
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    while (length > 0) {
        DWORD chunk = length > MaxChunk ? static_cast<DWORD>(MaxChunk) : static_cast<DWORD>(length);
        DWORD put = 0;
        if (!WriteFile(file->handle, in, chunk, &put, nullptr) || put == 0) return false;
        in += put;
        length -= put;
    }
    return true;
}

bool ArcWriteAt(ArcFile* file, uint64_t position, const void* buffer, size_t length) {
    return ArcSeekTo(file, position) && ArcWriteAll(file, buffer, length);
}

bool ArcTruncateHere(ArcFile* file) { return SetEndOfFile(file->handle) != 0; }

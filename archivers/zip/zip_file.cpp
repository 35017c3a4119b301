#include "archivers/zip/zip_file.h"

bool OpenForReading(ZipFile* file, const char* path) {
    file->handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file->handle == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file->handle, &size)) {
        CloseFile(file);
        return false;
    }
    file->size = static_cast<uint64_t>(size.QuadPart);
    return true;
}

bool CreateForWriting(ZipFile* file, const char* path) {
    file->handle = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    file->size = 0;
    return file->handle != INVALID_HANDLE_VALUE;
}

void CloseFile(ZipFile* file) {
    if (file->handle != INVALID_HANDLE_VALUE) CloseHandle(file->handle);
    file->handle = INVALID_HANDLE_VALUE;
}

bool SeekTo(ZipFile* file, uint64_t position) {
    LARGE_INTEGER target;
    target.QuadPart = static_cast<LONGLONG>(position);
    return SetFilePointerEx(file->handle, target, nullptr, FILE_BEGIN) != 0;
}

uint64_t CurrentPosition(ZipFile* file) {
    LARGE_INTEGER zero, position;
    zero.QuadPart = 0;
    if (!SetFilePointerEx(file->handle, zero, &position, FILE_CURRENT)) return 0;
    return static_cast<uint64_t>(position.QuadPart);
}

bool ReadExactly(ZipFile* file, void* buffer, size_t length) {
    uint8_t* out = static_cast<uint8_t*>(buffer);
    while (length > 0) {
        DWORD chunk = length > 0x40000000u ? 0x40000000u : static_cast<DWORD>(length);
        DWORD got = 0;
        if (!ReadFile(file->handle, out, chunk, &got, nullptr) || got == 0) return false;
        out += got;
        length -= got;
    }
    return true;
}

bool ReadAt(ZipFile* file, uint64_t position, void* buffer, size_t length) {
    return SeekTo(file, position) && ReadExactly(file, buffer, length);
}

bool WriteAll(ZipFile* file, const void* buffer, size_t length) {
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    while (length > 0) {
        DWORD chunk = length > 0x40000000u ? 0x40000000u : static_cast<DWORD>(length);
        DWORD put = 0;
        if (!WriteFile(file->handle, in, chunk, &put, nullptr) || put == 0) return false;
        in += put;
        length -= put;
    }
    return true;
}

bool TruncateHere(ZipFile* file) { return SetEndOfFile(file->handle) != 0; }

#include "archivers/cab/cab_file.h"

static bool TakeSize(CabFile* file);

bool CabOpenForReading(CabFile* file, const char* path) {
    file->handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    return TakeSize(file);
}

bool CabOpenForReadingWide(CabFile* file, const wchar_t* path) {
    file->handle = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    return TakeSize(file);
}

static bool TakeSize(CabFile* file) {
    if (file->handle == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file->handle, &size)) {
        CabCloseFile(file);
        return false;
    }
    file->size = static_cast<uint64_t>(size.QuadPart);
    return true;
}

bool CabCreateForWriting(CabFile* file, const char* path) {
    file->handle = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    file->size = 0;
    return file->handle != INVALID_HANDLE_VALUE;
}

void CabCloseFile(CabFile* file) {
    if (file->handle != INVALID_HANDLE_VALUE) CloseHandle(file->handle);
    file->handle = INVALID_HANDLE_VALUE;
}

static bool SeekTo(CabFile* file, uint64_t position) {
    LARGE_INTEGER target;
    target.QuadPart = static_cast<LONGLONG>(position);
    return SetFilePointerEx(file->handle, target, nullptr, FILE_BEGIN) != 0;
}

bool CabReadSome(CabFile* file, void* buffer, size_t length, size_t* got) {
    DWORD chunk = length > 0x40000000u ? 0x40000000u : static_cast<DWORD>(length);
    DWORD read = 0;
    if (!ReadFile(file->handle, buffer, chunk, &read, nullptr)) return false;
    *got = read;
    return true;
}

bool CabReadAt(CabFile* file, uint64_t position, void* buffer, size_t length) {
    if (!SeekTo(file, position)) return false;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    while (length > 0) {
        size_t got = 0;
        if (!CabReadSome(file, out, length, &got) || got == 0) return false;
        out += got;
        length -= got;
    }
    return true;
}

bool CabWriteAll(CabFile* file, const void* buffer, size_t length) {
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

bool CabWriteAt(CabFile* file, uint64_t position, const void* buffer, size_t length) {
    return SeekTo(file, position) && CabWriteAll(file, buffer, length);
}

#include "archivers/common/output_file.h"

#include <cstring>
#include <string>

#include "archivers/common/kit_text.h"

namespace {

constexpr size_t BufferSize = 1 << 18;

std::string FolderOf(const char* path) {
    std::string text = path;
    size_t cut = 0;
    for (size_t i = 0; i < text.size();) {
        size_t step = ArcCharLength(text.c_str() + i);
        if (step == 1 && ArcIsSeparator(text[i])) cut = i + 1;
        i += step;
    }
    return cut == 0 ? std::string(".\\") : text.substr(0, cut);
}

bool Flush(ArcOutputFile* file) {
    const uint8_t* data = file->buffer;
    size_t left = file->buffered;
    while (left > 0) {
        DWORD done = 0;
        DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        if (!WriteFile(file->handle, data, chunk, &done, nullptr) || done == 0) {
            file->failed = true;
            return false;
        }
        data += done;
        left -= done;
    }
    file->buffered = 0;
    return true;
}

}  // namespace

bool ArcMakeTemporaryBeside(const char* targetPath, char* temporaryPath, size_t capacity) {
    std::string folder = FolderOf(targetPath);
    char name[MAX_PATH];
    // GetTempFileName needs room for its 14-byte name below MAX_PATH.
    if (folder.size() + 14 >= MAX_PATH) return false;
    if (GetTempFileNameA(folder.c_str(), "arc", 0, name) == 0) return false;
    return ArcCopyText(temporaryPath, capacity, name);
}

bool ArcReplaceWithTemporary(const char* temporaryPath, const char* targetPath) {
    DWORD attributes = GetFileAttributesA(targetPath);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return false;
        if (attributes & FILE_ATTRIBUTE_READONLY)
            SetFileAttributesA(targetPath, attributes & ~FILE_ATTRIBUTE_READONLY);
    }
    if (MoveFileExA(temporaryPath, targetPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED))
        return true;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesA(targetPath, attributes);
    return false;
}

bool ArcCreateOutputFile(const char* finalPath, ArcOutputFile* file) {
    *file = ArcOutputFile();
    if (!ArcCopyText(file->finalPath, sizeof file->finalPath, finalPath)) return false;
    if (!ArcMakeTemporaryBeside(finalPath, file->temporaryPath, sizeof file->temporaryPath))
        return false;
    file->handle = CreateFileA(file->temporaryPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file->handle == INVALID_HANDLE_VALUE) {
        DeleteFileA(file->temporaryPath);
        return false;
    }
    file->buffer = new uint8_t[BufferSize];
    return true;
}

bool ArcWriteOutputFile(ArcOutputFile* file, const void* data, size_t size) {
    if (file->failed) return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        size_t room = BufferSize - file->buffered;
        size_t chunk = size < room ? size : room;
        memcpy(file->buffer + file->buffered, bytes, chunk);
        file->buffered += chunk;
        file->written += chunk;
        bytes += chunk;
        size -= chunk;
        if (file->buffered == BufferSize && !Flush(file)) return false;
    }
    return true;
}

bool ArcCommitOutputFile(ArcOutputFile* file, const FILETIME* modified, DWORD attributes) {
    bool ok = !file->failed && Flush(file);
    if (ok && modified) SetFileTime(file->handle, nullptr, nullptr, modified);
    CloseHandle(file->handle);
    file->handle = INVALID_HANDLE_VALUE;
    delete[] file->buffer;
    file->buffer = nullptr;
    if (ok) ok = ArcReplaceWithTemporary(file->temporaryPath, file->finalPath);
    if (!ok) {
        DeleteFileA(file->temporaryPath);
        return false;
    }
    attributes &= FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
    if (attributes != 0) SetFileAttributesA(file->finalPath, attributes);
    return true;
}

void ArcDiscardOutputFile(ArcOutputFile* file) {
    if (file->handle != INVALID_HANDLE_VALUE) {
        CloseHandle(file->handle);
        file->handle = INVALID_HANDLE_VALUE;
        DeleteFileA(file->temporaryPath);
    }
    delete[] file->buffer;
    file->buffer = nullptr;
}

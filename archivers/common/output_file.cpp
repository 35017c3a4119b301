#include "archivers/common/output_file.h"

#include <cwchar>
#include <cstring>
#include <string>

#include "archivers/common/kit_text.h"
#include "archivers/common/member_name.h"
#include "archivers/common/progress_window.h"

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

std::wstring WideFolderOf(const std::wstring& path) {
    size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring(L".\\") : path.substr(0, cut + 1);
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

// Creates and opens a new file named like GetTempFileName's ("arcXXXX.tmp") in
// the folder. One create that fails on an existing name both reserves the
// name and opens the file; GetTempFileName would need a second open.
HANDLE CreateTemporaryIn(const std::wstring& folder, std::wstring* temporaryPath) {
    static LONG counter = static_cast<LONG>(GetTickCount() ^ (GetCurrentProcessId() << 8));
    if (folder.size() + 14 >= MAX_PATH) return INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 0x10000; ++attempt) {
        unsigned number = static_cast<unsigned>(InterlockedIncrement(&counter)) & 0xFFFF;
        wchar_t name[16];
        swprintf(name, 16, L"arc%04X.tmp", number);
        *temporaryPath = folder + name;
        HANDLE handle = CreateFileW(temporaryPath->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) return handle;
        DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return INVALID_HANDLE_VALUE;
    }
    return INVALID_HANDLE_VALUE;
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
    // A stopped update never replaces the archive: it keeps its old contents.
    if (ArcProgressCancelled()) return false;
    // Most targets do not exist yet: the move is tried first, because under
    // Wine every look-up of a name that is not there reads the whole folder.
    if (MoveFileExA(temporaryPath, targetPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) return true;
    DWORD attributes = GetFileAttributesA(targetPath);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        !(attributes & FILE_ATTRIBUTE_READONLY))
        return false;
    SetFileAttributesA(targetPath, attributes & ~FILE_ATTRIBUTE_READONLY);
    if (MoveFileExA(temporaryPath, targetPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) return true;
    SetFileAttributesA(targetPath, attributes);
    return false;
}

// The wide counterpart of ArcReplaceWithTemporary, for extracted members.
bool ReplaceWithTemporaryW(const std::wstring& temporaryPath, const std::wstring& targetPath) {
    const wchar_t* from = temporaryPath.c_str();
    const wchar_t* to = targetPath.c_str();
    if (MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) return true;
    DWORD attributes = GetFileAttributesW(to);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        !(attributes & FILE_ATTRIBUTE_READONLY))
        return false;
    SetFileAttributesW(to, attributes & ~FILE_ATTRIBUTE_READONLY);
    if (MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) return true;
    SetFileAttributesW(to, attributes);
    return false;
}

bool ArcCreateOutputFile(const char* finalPath, ArcOutputFile* file) {
    return ArcCreateOutputFileW(ArcCodePageToWide(finalPath, strlen(finalPath)), file);
}

bool ArcCreateOutputFileW(const std::wstring& finalPath, ArcOutputFile* file) {
    *file = ArcOutputFile();
    if (finalPath.empty() || finalPath.size() >= MAX_PATH) return false;
    file->finalPath = finalPath;
    // CREATE_NEW fails on any name that is taken, a folder's included, so
    // that nothing but a new file is ever written under the final name.
    file->handle = CreateFileW(finalPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
    if (file->handle == INVALID_HANDLE_VALUE)
        file->handle = CreateTemporaryIn(WideFolderOf(finalPath), &file->temporaryPath);
    if (file->handle == INVALID_HANDLE_VALUE) return false;
    file->buffer = new uint8_t[BufferSize];
    return true;
}

bool ArcWriteOutputFile(ArcOutputFile* file, const void* data, size_t size) {
    // A long member keeps the progress window answering; once the user stops
    // the work the member fails and is discarded by its caller.
    ArcProgressPump();
    if (ArcProgressCancelled()) file->failed = true;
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
    bool ok = !file->failed && !ArcProgressCancelled() && Flush(file);
    if (ok && modified) SetFileTime(file->handle, nullptr, nullptr, modified);
    CloseHandle(file->handle);
    file->handle = INVALID_HANDLE_VALUE;
    delete[] file->buffer;
    file->buffer = nullptr;
    const std::wstring& written = file->temporaryPath.empty() ? file->finalPath : file->temporaryPath;
    if (ok && !file->temporaryPath.empty()) ok = ReplaceWithTemporaryW(file->temporaryPath, file->finalPath);
    if (!ok) {
        DeleteFileW(written.c_str());
        return false;
    }
    // A new file has the archive attribute and no other: setting just that
    // would be one more call by name for nothing.
    attributes &= FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
    if (attributes != 0 && attributes != FILE_ATTRIBUTE_ARCHIVE)
        SetFileAttributesW(file->finalPath.c_str(), attributes);
    return true;
}

void ArcDiscardOutputFile(ArcOutputFile* file) {
    if (file->handle != INVALID_HANDLE_VALUE) {
        CloseHandle(file->handle);
        file->handle = INVALID_HANDLE_VALUE;
        DeleteFileW(file->temporaryPath.empty() ? file->finalPath.c_str() : file->temporaryPath.c_str());
    }
    delete[] file->buffer;
    file->buffer = nullptr;
}

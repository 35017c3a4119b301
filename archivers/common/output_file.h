#pragma once
// Writing one extracted member. A name that is already taken gets the data in
// a temporary file beside it, and only a complete, verified member replaces
// the file there; a member that fails its checksum therefore never destroys a
// good file. A name not taken yet is written directly (there is nothing to
// lose, and under Wine the move of every member costs as much as writing a
// small one); a member that fails there is deleted again.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The paths are wide so that a member whose name the ANSI code page cannot
// spell is created under its real name.
struct ArcOutputFile {
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::wstring finalPath;
    std::wstring temporaryPath;  // Empty when the final name is written directly.
    uint8_t* buffer = nullptr;  // Collects small writes into large ones.
    size_t buffered = 0;
    uint64_t written = 0;
    bool failed = false;
};

// Creates the final file, or the temporary file in its folder when the name
// is taken (the folder must exist).
bool ArcCreateOutputFile(const char* finalPath, ArcOutputFile* file);
bool ArcCreateOutputFileW(const std::wstring& finalPath, ArcOutputFile* file);
bool ArcWriteOutputFile(ArcOutputFile* file, const void* data, size_t size);
// Sets the time stamp (when given), moves the file to its final name replacing
// any file there (also a read-only one), then sets the attributes (when not 0).
bool ArcCommitOutputFile(ArcOutputFile* file, const FILETIME* modified, DWORD attributes);
// Closes and deletes what was written (the temporary file, or the new file
// of a name that was not taken); nothing else changes.
void ArcDiscardOutputFile(ArcOutputFile* file);

// Rewriting an archive: a temporary file beside it, swapped in when complete.
bool ArcMakeTemporaryBeside(const char* targetPath, char* temporaryPath, size_t capacity);
// Replaces `targetPath` by `temporaryPath`; on failure the target is unchanged.
bool ArcReplaceWithTemporary(const char* temporaryPath, const char* targetPath);

#pragma once
// One of the bundled archiver libraries loaded by full path from the build's
// bin folder, with its exports looked up by their prefix, for the tests.
#include <windows.h>

#include <string>
#include <vector>

#include "archivers/common/archiver_api.h"

struct ArchiverLibrary {
    HMODULE module = nullptr;
    ArcGetVersionFunction getVersion = nullptr;
    ArcCheckArchiveFunction checkArchive = nullptr;
    ArcCommandFunction command = nullptr;
    ArcOpenArchiveFunction openArchive = nullptr;
    ArcFindFirstFunction findFirst = nullptr;
    ArcFindNextFunction findNext = nullptr;
    ArcCloseArchiveFunction closeArchive = nullptr;
    ArcGetSizeExFunction getOriginalSizeEx = nullptr;    // Optional exports.
    ArcGetSizeExFunction getCompressedSizeEx = nullptr;

    // fileName as in the bin folder ("unlha32.dll"), prefix of its exports ("Unlha").
    ArchiverLibrary(const char* fileName, const char* prefix);
    ~ArchiverLibrary();
    ArchiverLibrary(const ArchiverLibrary&) = delete;
    ArchiverLibrary& operator=(const ArchiverLibrary&) = delete;
    bool Loaded() const;

    // Runs the command function with a 65536-byte buffer given as 65535.
    int Run(const std::string& commandLine, std::string* report = nullptr) const;
    // Runs a command with the current folder set to `folder`, as Pakelo does for adding.
    int RunIn(const std::string& folder, const std::string& commandLine, std::string* report = nullptr) const;
    // Lists through OpenArchive, FindFirst and FindNext; false when no handle.
    bool List(const std::string& archive, std::vector<ArcMemberInfo>* members) const;
};

// A null window handle as the trace writes it (%p): one zero per hex digit of a
// pointer, 8 on 32-bit and 16 on 64-bit Windows.
inline std::string NullHandleText() { return std::string(2 * sizeof(void*), '0'); }

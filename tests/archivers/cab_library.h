#pragma once
// cab32.dll loaded by full path from the build's bin folder, for the tests,
// and helpers to make cabinets with the reference tools.
#include <windows.h>

#include <string>
#include <vector>

#include "archivers/common/archiver_api.h"

struct CabLibrary {
    HMODULE module = nullptr;
    ArcGetVersionFunction getVersion = nullptr;
    ArcCheckArchiveFunction checkArchive = nullptr;
    ArcCommandFunction command = nullptr;
    ArcOpenArchiveFunction openArchive = nullptr;
    ArcFindFirstFunction findFirst = nullptr;
    ArcFindNextFunction findNext = nullptr;
    ArcCloseArchiveFunction closeArchive = nullptr;

    CabLibrary();
    ~CabLibrary();
    bool Loaded() const;
    // Runs the command function with a 65536-byte buffer given as 65535.
    int Run(const std::string& commandLine, std::string* report = nullptr) const;
    // Lists through OpenArchive, FindFirst and FindNext; false when no handle.
    bool List(const std::string& archive, std::vector<ArcMemberInfo>* members) const;
};

// Runs gcab in `folder` (a Windows path) with the given arguments; its exit code.
int RunGcab(const std::string& folder, const std::string& arguments);
// "cabextract -t" or "7zz t" of a cabinet; the exit code.
int CabextractTest(const std::string& cabinet);
int SevenZipTest(const std::string& cabinet);
// Extracts with cabextract into `destination` (a Windows folder path).
int CabextractInto(const std::string& cabinet, const std::string& destination);

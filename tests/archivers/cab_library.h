#pragma once
// cab32.dll loaded by full path from the build's bin folder, for the tests,
// and helpers to make cabinets with the reference tools.
#include <windows.h>

#include <map>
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
    // Runs a command with the current folder set to `folder`, as Pakelo does for adding.
    int RunIn(const std::string& folder, const std::string& commandLine, std::string* report = nullptr) const;
    // Lists through OpenArchive, FindFirst and FindNext; false when no handle.
    bool List(const std::string& archive, std::vector<ArcMemberInfo>* members) const;
};

// Runs gcab in `folder` (a Windows path) with the given arguments; its exit code.
int RunGcab(const std::string& folder, const std::string& arguments);
// "cabextract -t" or "7zz t" of a cabinet; the exit code.
int CabextractTest(const std::string& cabinet);
int SevenZipTest(const std::string& cabinet);
// Every file below `folder` (relative names, "\" separators) with its contents.
std::map<std::string, std::string> FilesIn(const std::string& folder);
// Empty when both hold the same files with the same contents; otherwise the
// names that differ, with their sizes (contents are never printed).
std::string FilesDiffer(const std::map<std::string, std::string>& got, const std::map<std::string, std::string>& expected);
// Writes the files below `folder`, creating folders on the way.
void PutFiles(const std::string& folder, const std::map<std::string, std::string>& files);
// Extracts with cabextract into `destination` (a Windows folder path).
int CabextractInto(const std::string& cabinet, const std::string& destination);

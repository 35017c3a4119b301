#pragma once
// cab32.dll loaded by full path from the build's bin folder, for the tests,
// and helpers to make cabinets with the reference tools.
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "tests/archivers/archiver_library.h"

struct CabLibrary : ArchiverLibrary {
    CabLibrary() : ArchiverLibrary("cab32.dll", "Cab") {}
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

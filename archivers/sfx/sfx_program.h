#pragma once
// The frame of the self-extracting programs (see sfx_program.cpp).
#include <windows.h>

#include <string>

// Extracts every member of the archive appended to `program` into `folder`;
// answers ArcOk or an ArcResult error and puts the report into *report.
typedef int (*SfxExtractFunction)(const std::string& program, const std::string& folder, std::string* report);

// Runs the program: silently with "-s <folder>" (exit code 0 or 1), otherwise
// through the destination dialog (exit code 2 when cancelled).
int RunSelfExtractor(HINSTANCE instance, SfxExtractFunction extract);

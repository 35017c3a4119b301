#pragma once
// The frame of the self-extracting programs (see sfx_program.cpp).
#include <windows.h>

#include <string>
#include <vector>

#include "archivers/common/command_line.h"
#include "archivers/common/report.h"

// Extracts every member of the archive appended to `program` into `folder`;
// answers ArcOk or an ArcResult error and puts the report into *report.
typedef int (*SfxExtractFunction)(const std::string& program, const std::string& folder, std::string* report);

// Runs the program: silently with "-s <folder>" (exit code 0 or 1), otherwise
// through the destination dialog (exit code 2 when cancelled).
int RunSelfExtractor(HINSTANCE instance, SfxExtractFunction extract);

// A format's extraction command, as the library runs it for its command line.
typedef int (*SfxCommandFunction)(const ArcCommand& command, ArcReport* report);

// The body of an SfxExtractFunction: runs `run` on the command that extracts
// every member of `program` into `folder` (a separator added when missing),
// with the given command letter and switches, and puts its report into *report.
int SfxExtractAll(SfxCommandFunction run, char letter, std::vector<std::string> switches, const std::string& program,
                  const std::string& folder, std::string* report);

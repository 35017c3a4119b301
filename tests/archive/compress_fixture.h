#pragma once
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "tests/archive/extract_fixture.h"

// Compressions inside the test program: the extraction session's stand-in main
// window and driver table, with the compression settings at known values
// (LZH, ask for the name, no self-extracting program).
class CompressSession : public ExtractSession {
protected:
    void SetUp() override;
    // Writes the tree into folder + relative (which ends with "\").
    std::string MakeSources(const std::string& relative, const FileTree& tree);
};

// The members of an LZH archive as lhasa extracts them, compared with `expected`.
::testing::AssertionResult LzhHolds(const std::string& archive, const FileTree& expected);

// A dropped file list as the shell hands it over (DROPFILES with ANSI names);
// the caller frees it with GlobalFree.
HDROP MakeDroppedFiles(const std::vector<std::string>& paths);

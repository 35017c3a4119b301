#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Extractions inside the test program: a stand-in main window with the list,
// tree and status bar, the real driver table with the bundled unlha32.dll
// reachable, and LZH archives made by jlha from small source trees.

// Relative path ("pkg\a.txt", folders end with "\") to content ("" for folders).
using FileTree = std::map<std::string, std::string>;
FileTree ReadTree(const std::string& folder);
bool WriteTree(const std::string& folder, const FileTree& tree);
// Every file of `expected` is in `folder` with the same bytes, and nothing else is.
::testing::AssertionResult TreeEquals(const std::string& folder, const FileTree& expected);

// Writes the tree into folder\src\ and packs the given top-level names of it
// with jlha into folder\<archiveName>. Gives the archive's path ("" on failure).
std::string MakeLzhArchive(const std::string& folder, const std::string& archiveName, const FileTree& tree,
                           const std::vector<std::string>& names);

// What ExtractMembers handed to the folder opener, in order.
extern std::vector<std::string> OpenedFolders;

class ExtractSession : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Loads and shows the archive in the main window.
    void Open(const std::string& archivePath);
    // Whether a close request for the main window is waiting (and takes it).
    bool CloseRequested();

    std::string folder;  // The scratch folder; WorkFolder is its tmp\.
    HWND window = nullptr;
};

#include <gtest/gtest.h>

#include "tests/archive/extract_fixture.h"

#include "archive/current_archive.h"
#include "archive/extract.h"
#include "common/text.h"
#include "settings/settings.h"
#include "drivers/archive_driver.h"
#include "tests/archive/archive_views_test_window.h"
#include "tests/support/test_paths.h"

std::vector<std::string> OpenedFolders;

static void RecordOpenedFolder(const char* folder) { OpenedFolders.push_back(folder); }

static void ReadTreeInto(const std::string& root, const std::string& relative, FileTree* tree) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((root + relative + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            (*tree)[relative + name + "\\"] = "";
            ReadTreeInto(root, relative + name + "\\", tree);
        } else {
            std::string content;
            ReadWholeFile(root + relative + name, &content);
            (*tree)[relative + name] = content;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

FileTree ReadTree(const std::string& folder) {
    FileTree tree;
    ReadTreeInto(folder, "", &tree);
    return tree;
}

bool WriteTree(const std::string& folder, const FileTree& tree) {
    for (const auto& [path, content] : tree) {
        std::string full = folder + path;
        for (size_t at = full.find('\\', folder.size()); at != std::string::npos; at = full.find('\\', at + 1))
            CreateDirectoryA(full.substr(0, at).c_str(), nullptr);
        if (path.back() != '\\' && !WriteWholeFile(full, content)) return false;
    }
    return true;
}

::testing::AssertionResult TreeEquals(const std::string& folder, const FileTree& expected) {
    FileTree actual = ReadTree(folder);
    if (actual == expected) return ::testing::AssertionSuccess();
    std::string described = "in " + folder + ":";
    for (const auto& [path, content] : actual)
        if (!expected.count(path))
            described += "\n  unexpected " + path;
        else if (expected.at(path) != content)
            described += "\n  different " + path;
    for (const auto& [path, content] : expected)
        if (!actual.count(path)) described += "\n  missing " + path;
    return ::testing::AssertionFailure() << described;
}

std::string MakeLzhArchive(const std::string& folder, const std::string& archiveName, const FileTree& tree,
                           const std::vector<std::string>& names) {
    std::string source = folder + "src\\";
    CreateDirectoryA(source.c_str(), nullptr);
    if (!WriteTree(source, tree)) return "";
    std::string command = "cd '" + UnixPath(source) + "' && jlha a '" + UnixPath(folder + archiveName) + "'";
    for (const std::string& name : names) command += " '" + name + "'";
    command += " >/dev/null 2>&1";
    if (RunUnixCommand(command) != 0) return "";
    return folder + archiveName;
}

void ExtractSession::SetUp() {
    folder = MakeScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    CopyText(WorkFolder, (folder + "tmp\\").c_str());
    CreateDirectoryA(WorkFolder, nullptr);
    window = CreateViewTestWindow();
    // The drivers load the bundled libraries by name.
    SetDllDirectoryA(BuildBinFolder().c_str());
    BuildDriverTable(window);
    OpenedFolders.clear();
    OpenExtractedFolder = RecordOpenedFolder;
    BehaviourSettingsBlock& behaviour = Settings.BehaviourSettings;
    behaviour.ShowOpenProgress = 0;
    behaviour.ShowResult = 0;
    behaviour.OpenAfterExtract = 0;
    behaviour.AfterExtractFlags = 0;
    behaviour.AutoFolderMode = 0;
    behaviour.IgnoreFolders = 0;
    behaviour.SoundEnabled = 0;
}

void ExtractSession::TearDown() {
    DestroyDriverTable();
    DestroyViewTestWindow(window);
    SetDllDirectoryA(nullptr);
}

void ExtractSession::Open(const std::string& archivePath) {
    ASSERT_FALSE(archivePath.empty()) << "jlha made no archive";
    ASSERT_EQ(OpenArchive(window, archivePath.c_str()), 1) << archivePath;
    ASSERT_EQ(CurrentArchive.IsOpen, 1);
}

bool ExtractSession::CloseRequested() {
    MSG message;
    return PeekMessageA(&message, window, WM_CLOSE, WM_CLOSE, PM_REMOVE) != 0;
}

#include "tests/archive/compress_fixture.h"

#include <shlobj.h>

#include <cstring>

#include "archive/current_archive.h"
#include "common/file_utils.h"
#include "settings/settings.h"
#include "tests/support/test_paths.h"

void CompressSession::SetUp() {
    ExtractSession::SetUp();
    if (CurrentArchive.IsOpen) CloseArchive(window, 0);
    CurrentArchive.IsOpen = 0;
    BehaviourSettingsBlock& behaviour = Settings.BehaviourSettings;
    behaviour.CompressFormat = 0;
    behaviour.CompressPlaceMode = 0;
    behaviour.MakeSelfExtracting = 0;
    behaviour.DropAction = 0;
    Settings.ArchiveOptions = ArchiveOptionsBlock{};
    Settings.ArchiveOptions.LzhMethod = 2;
    Settings.DefaultCompressFolder[0] = '\0';
}

std::string CompressSession::MakeSources(const std::string& relative, const FileTree& tree) {
    std::string target = folder + relative;
    MakeFolderPath(target.c_str());
    EXPECT_TRUE(WriteTree(target, tree)) << target;
    return target;
}

::testing::AssertionResult LzhHolds(const std::string& archive, const FileTree& expected) {
    static int run = 0;
    std::string out = MakeScratchFolder("lha_out_" + std::to_string(++run));
    std::string command = "cd '" + UnixPath(out) + "' && lha x '" + UnixPath(archive) + "' >/dev/null 2>&1";
    if (RunUnixCommand(command) != 0) return ::testing::AssertionFailure() << "lha cannot extract " << archive;
    return TreeEquals(out, expected);
}

HDROP MakeDroppedFiles(const std::vector<std::string>& paths) {
    size_t size = sizeof(DROPFILES) + 1;
    for (const std::string& path : paths) size += path.size() + 1;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* header = (DROPFILES*)GlobalLock(memory);
    header->pFiles = sizeof(DROPFILES);
    header->fWide = FALSE;
    char* names = (char*)header + sizeof(DROPFILES);
    for (const std::string& path : paths) {
        memcpy(names, path.c_str(), path.size() + 1);
        names += path.size() + 1;
    }
    GlobalUnlock(memory);
    return (HDROP)memory;
}

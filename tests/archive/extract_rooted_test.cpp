// Members stored with rooted names: the repair moves what the extraction wrote
// at the drive's root into the destination, and nothing that was there before.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "archive/current_archive.h"
#include "archive/extract.h"
#include "archive/rooted_names.h"
#include "common/file_utils.h"
#include "common/text.h"
#include "drivers/archive_driver.h"
#include "settings/settings.h"
#include "tests/archive/extract_fixture.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/test_paths.h"

namespace {

// An archiver that does not confine rooted names: its Extract writes the given
// files wherever their paths point.
class RootWritingDriver : public ArchiveDriver {
public:
    std::vector<std::pair<std::string, std::string>> writes;  // Full path, content.
    int32_t result = 0;
    int calls = 0;

    int32_t Check(const char*, int32_t) override { return 1; }
    void Test(const char*) override {}
    int32_t List(const char*, ArchiveEntry*) override { return -1; }
    int32_t Extract(const char*, const char*, const char*) override {
        ++calls;
        for (const auto& [path, content] : writes) {
            MakeFolderPath(path.c_str());
            WriteWholeFile(path, content);
        }
        return result;
    }
    int32_t Compress(const char*, const char*) override { return 1; }
    int32_t MakeSfx(const char*, const char*) override { return 1; }
    void DeleteMembers(const char*, const char*) override {}
};

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Content(const std::string& path) {
    std::string content;
    ReadWholeFile(path, &content);
    return content;
}

class ExtractRooted : public ExtractSession {
protected:
    void SetUp() override {
        ExtractSession::SetUp();
        saved = DriverTable[FormatLzh];
        DriverTable[FormatLzh] = &driver;
        root = folder + "root\\";
        destination = folder + "out\\";
        CreateDirectoryA(root.c_str(), nullptr);
        CopyText(CurrentArchive.ArchivePath, (folder + "rooted.lzh").c_str());
        CopyText(CurrentArchive.ArchiveFolder, folder.c_str());
        CurrentArchive.FormatId = FormatLzh;
        CurrentArchive.AllInFolders = 0;
        CurrentArchive.HasRootedNames = 1;
        CurrentArchive.EntryCount = 0;
    }
    void TearDown() override {
        DriverTable[FormatLzh] = saved;
        CurrentArchive.EntryCount = 0;
        ExtractSession::TearDown();
    }
    // A member named by the path below the scratch root as the drive sees it
    // ("/work/.../root/x"); gives the Windows path of that root place.
    std::string AddRootedMember(const std::string& below) {
        std::string unix = UnixPath(root + below);
        ArchiveEntry& entry = EntryTable[CurrentArchive.EntryCount++];
        entry = {};
        CopyText(entry.fileName, unix.c_str());
        return root + below;
    }
    // Where the repair puts a member: the destination and the name without its
    // first character, with Windows separators.
    std::string RepairedPath(const std::string& rootPlace) {
        std::string relative = UnixPath(rootPlace).substr(1);
        for (char& c : relative)
            if (c == '/') c = '\\';
        return destination + relative;
    }

    RootWritingDriver driver;
    ArchiveDriver* saved = nullptr;
    std::string root, destination;
};

TEST_F(ExtractRooted, MovesOnlyWhatTheExtractionWrote) {
    ASSERT_EQ(folder[1], ':') << "the scratch folder lies on a drive";
    std::string created = AddRootedMember("new\\made.txt");
    std::string users = AddRootedMember("user\\win.ini");
    std::string climbing = AddRootedMember("user\\..\\escape.txt");
    std::string mine = root + "escape.txt";
    ASSERT_TRUE(WriteTree(root, {{"user\\", ""}, {"user\\win.ini", "the user's own file"}}));
    driver.writes = {
        {created, "written at the root by the archiver"},
        {mine, "reached through .."},
    };
    Settings.BehaviourSettings.ExtractPlaceMode = 3;
    CopyText(Settings.DefaultExtractFolder, destination.c_str());

    ASSERT_EQ(ExtractMembers(window, "*.*", 1, nullptr), 1);

    EXPECT_EQ(Content(RepairedPath(created)), "written at the root by the archiver");
    EXPECT_FALSE(Exists(created));
    EXPECT_FALSE(Exists(root + "new")) << "the folder the extraction made at the root is removed when empty";
    EXPECT_EQ(Content(users), "the user's own file") << "a file that was there before is never moved";
    EXPECT_FALSE(Exists(RepairedPath(users)));
    EXPECT_EQ(Content(mine), "reached through ..") << "names with .. are left alone";
    EXPECT_TRUE(Exists(root + "user\\"));
}

TEST_F(ExtractRooted, FailedExtractionRepairsNothing) {
    std::string created = AddRootedMember("new\\made.txt");
    driver.writes = {{created, "half done"}};
    driver.result = 0x8020;
    EXPECT_EQ(ExtractMembers(window, "*.*", 0, destination.c_str()), 0);
    EXPECT_EQ(driver.calls, 1);
    EXPECT_EQ(Content(created), "half done");
}

TEST(RootedNames, SourcePaths) {
    char path[MAX_PATH];
    EXPECT_TRUE(RootedSourcePath('C', "/dir/file", path, sizeof path));
    EXPECT_STREQ(path, "C:/dir/file");
    EXPECT_TRUE(RootedSourcePath('D', "\\win.ini", path, sizeof path));
    EXPECT_STREQ(path, "D:\\win.ini");
    EXPECT_FALSE(RootedSourcePath('C', "dir/file", path, sizeof path)) << "not rooted";
    std::string longName = "/" + std::string(300, 'a');
    EXPECT_FALSE(RootedSourcePath('C', longName.c_str(), path, sizeof path)) << "does not fit";

    // Without a drive letter in the destination there is no root to repair.
    ArchiveEntry entry = {};
    CopyText(entry.fileName, "/x");
    RootedNameSnapshot snapshot;
    TakeRootedNameSnapshot("\\\\server\\share\\", &entry, 1, &snapshot);
    EXPECT_EQ(MoveRootedMembers("\\\\server\\share\\", &entry, 1, snapshot), 0);
}

}  // namespace

// The ARJ driver over the bundled unarj32j.dll: an archive made by Debian's arj
// is detected by extension and by content, checked, listed into the entry
// records and extracted with the driver's exact commands, with and without folders.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "drivers/archive_driver.h"
#include "drivers/component_status.h"
#include "settings/settings.h"
#include "tests/drivers/driver_fixture.h"
#include "tests/support/test_paths.h"

static std::string Worlds() {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "world, ";
    return text;
}

class ArjRealLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.reset(new ComponentFolder("arj_real"));
        ASSERT_TRUE(CopyFileA((BuildBinFolder() + "unarj32j.dll").c_str(), (folder_->path() + "unarj32j.dll").c_str(),
                              FALSE));
        CreateDirectoryA((folder_->path() + "src").c_str(), nullptr);
        CreateDirectoryA((folder_->path() + "src\\sub").c_str(), nullptr);
        ASSERT_TRUE(WriteWholeFile(folder_->path() + "src\\a.txt", "hello\n"));
        ASSERT_TRUE(WriteWholeFile(folder_->path() + "src\\sub\\b.txt", Worlds()));
        archive_ = folder_->path() + "DATA.ARJ";
        ASSERT_EQ(RunUnixCommand("cd '" + UnixPath(folder_->path() + "src") + "' && arj a -y -r -m1 '" +
                                 UnixPath(archive_) + "' >/dev/null 2>&1"),
                  0);
        saved_ = Settings;
        Settings.BehaviourSettings.ShowResult = 0;
        Settings.BehaviourSettings.IgnoreFolders = 0;
        trace_.reset(new TraceFile(folder_->path() + "trace.txt"));
        BuildDriverTable(nullptr);
    }
    void TearDown() override {
        DestroyDriverTable();
        Settings = saved_;
        trace_.reset();
        folder_.reset();
    }
    std::unique_ptr<ComponentFolder> folder_;
    std::unique_ptr<TraceFile> trace_;
    std::string archive_;
    decltype(Settings) saved_;
};

TEST_F(ArjRealLibrary, DetectedCheckedListedAndExtracted) {
    ASSERT_TRUE(ComponentPresent(ComponentUnarj32j));
    EXPECT_EQ(DetectFormatByExtension(archive_.c_str()), FormatArj);
    EXPECT_NE(DriverTable[FormatArj]->Check(archive_.c_str(), 1), 0);
    EXPECT_NE(DriverTable[FormatArj]->Check(archive_.c_str(), 2), 0);
    std::string disguised = folder_->path() + "archive.bin";
    ASSERT_TRUE(CopyFileA(archive_.c_str(), disguised.c_str(), FALSE));
    EXPECT_EQ(DetectFormatByContent(disguised.c_str(), 1), FormatArj);

    std::vector<ArchiveEntry> entries(4);
    ASSERT_EQ(DriverTable[FormatArj]->List(archive_.c_str(), entries.data()), 2);
    std::vector<std::string> names = {entries[0].fileName, entries[1].fileName};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names[0], "a.txt");
    EXPECT_EQ(names[1], "sub/b.txt");
    for (const ArchiveEntry& entry : entries) {
        if (std::string(entry.fileName) != "sub/b.txt") continue;
        EXPECT_EQ(entry.uncompressedSize, 1400u);
        EXPECT_LT(entry.compressedSize, 200u);
        EXPECT_STREQ(entry.method, "-arj1-");
        EXPECT_NE(entry.date, 0);
    }

    for (int ignoreFolders : {0, 1}) {
        Settings.BehaviourSettings.IgnoreFolders = static_cast<uint8_t>(ignoreFolders);
        std::string destination = folder_->path() + "out" + std::to_string(ignoreFolders) + "\\";
        CreateDirectoryA(destination.c_str(), nullptr);
        EXPECT_EQ(DriverTable[FormatArj]->Extract(archive_.c_str(), destination.c_str(), "*.*"), 0);
        EXPECT_EQ(trace_->Commands("Unarj").back(),
                  std::string(ignoreFolders ? "e" : "x") + " -jyc -p \"" + archive_ + "\" \"" + destination + "\" *.*");
        std::string text;
        EXPECT_TRUE(ReadWholeFile(destination + (ignoreFolders ? "b.txt" : "sub\\b.txt"), &text)) << ignoreFolders;
        EXPECT_EQ(text, Worlds());
    }
}

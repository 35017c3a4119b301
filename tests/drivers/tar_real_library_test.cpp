// The TAR driver over the bundled tar32.dll: the commands it sends, a new
// archive named .tar that is gzip-compressed and reopens by its extension,
// content detection of a .tgz, the test verdict, and what it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "drivers/archive_driver.h"
#include "drivers/component_status.h"
#include "settings/settings.h"
#include "tests/drivers/driver_fixture.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/test_paths.h"

namespace {

std::string Slashes(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

}  // namespace

class TarRealLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder_.reset(new ComponentFolder("tar_real_" + name));
        for (const char* library : {"tar32.dll", "unlha32.dll", "unzip32.dll"})
            ASSERT_TRUE(CopyFileA((BuildBinFolder() + library).c_str(), (folder_->path() + library).c_str(), FALSE))
                << library;
        source_ = folder_->path() + "source\\";
        CreateDirectoryA(source_.c_str(), nullptr);
        CreateDirectoryA((source_ + "sub").c_str(), nullptr);
        ASSERT_TRUE(WriteWholeFile(source_ + "a.txt", "hello\n"));
        ASSERT_TRUE(WriteWholeFile(source_ + "sub\\b.txt", "world, world\n"));
        Settings.BehaviourSettings.ShowResult = 0;
        Settings.BehaviourSettings.IgnoreFolders = 0;
        trace_.reset(new TraceFile(folder_->path() + "trace.txt"));
        BuildDriverTable(nullptr);
    }
    void TearDown() override {
        DestroyDriverTable();
        trace_.reset();
        folder_.reset();
        Settings.BehaviourSettings.IgnoreFolders = 0;
    }
    // Compresses a.txt and sub\ through the driver, from the source folder as
    // the compression operation sets it.
    std::string CompressSample(const std::string& fileName) {
        std::string archive = folder_->path() + fileName;
        SetCurrentDirectoryA(source_.c_str());
        int32_t result = DriverTable[FormatTar]->Compress(archive.c_str(), "\"a.txt\" \"sub\\*.*\" ");
        SetCurrentDirectoryA(folder_->path().c_str());
        EXPECT_EQ(result, 0);
        return archive;
    }
    std::unique_ptr<ComponentFolder> folder_;
    std::unique_ptr<TraceFile> trace_;
    std::string source_;
};

TEST_F(TarRealLibrary, NewArchiveIsGzipAndReopensByItsTarName) {
    ASSERT_TRUE(ComponentPresent(ComponentTar32));
    DialogRobot robot;
    std::string archive = CompressSample("new.tar");
    std::vector<std::string> commands = trace_->Commands("Tar");
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], "-cvfz \"" + archive + "\" \"a.txt\" \"sub\\*.*\" ");
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(archive, &bytes));
    EXPECT_EQ(bytes.compare(0, 2, "\x1F\x8B"), 0) << "gzip-compressed despite the .tar name";

    ASSERT_EQ(DetectFormatByExtension(archive.c_str()), FormatTar);
    EXPECT_NE(DriverTable[FormatTar]->Check(archive.c_str(), 1), 0);
    std::vector<ArchiveEntry> entries(4);
    ASSERT_EQ(DriverTable[FormatTar]->List(archive.c_str(), entries.data()), 3);
    EXPECT_EQ(Slashes(entries[0].fileName), "a.txt");
    EXPECT_EQ(Slashes(entries[1].fileName), "sub/");
    EXPECT_EQ(Slashes(entries[2].fileName), "sub/b.txt");
    EXPECT_EQ(entries[2].uncompressedSize, 13u);
    EXPECT_TRUE(robot.Seen().empty()) << robot.Describe();
}

TEST_F(TarRealLibrary, ExtractSendsTheExactCommands) {
    std::string archive = CompressSample("data.tar");
    struct Case {
        const char* name;
        uint8_t ignoreFolders;
        std::string expectedSwitches;
        std::string expectedFile;  // Where sub\b.txt lands.
    };
    const Case cases[] = {
        {"folders kept", 0, "--use-directory=1 -xvf ", "sub\\b.txt"},
        {"folders ignored", 1, "--use-directory=0 -xvf ", "b.txt"},
    };
    int index = 0;
    for (const Case& c : cases) {
        Settings.BehaviourSettings.IgnoreFolders = c.ignoreFolders;
        std::string destination = folder_->path() + "out" + std::to_string(index++) + "\\";
        CreateDirectoryA(destination.c_str(), nullptr);
        EXPECT_EQ(DriverTable[FormatTar]->Extract(archive.c_str(), destination.c_str(), "*.*"), 0) << c.name;
        EXPECT_EQ(trace_->Commands("Tar").back(),
                  c.expectedSwitches + "\"" + archive + "\" \"" + destination + "\" *.*")
            << c.name;
        std::string text;
        EXPECT_TRUE(ReadWholeFile(destination + "a.txt", &text)) << c.name;
        EXPECT_EQ(text, "hello\n") << c.name;
        EXPECT_TRUE(ReadWholeFile(destination + c.expectedFile, &text)) << c.name;
        EXPECT_EQ(text, "world, world\n") << c.name;
    }
}

TEST_F(TarRealLibrary, GzipTarOfAnyOtherNameIsFoundByContent) {
    std::string made = folder_->path() + "data.tgz";
    ASSERT_EQ(RunUnixCommand("cd '" + UnixPath(source_) + "' && tar -czf '" + UnixPath(made) + "' a.txt sub"), 0);
    std::string lzhNamed = folder_->path() + "really_tar.lzh";
    ASSERT_TRUE(CopyFileA(made.c_str(), lzhNamed.c_str(), FALSE));
    DialogRobot robot;
    EXPECT_EQ(DetectFormatByExtension(made.c_str()), -1);
    EXPECT_EQ(DetectFormatByContent(made.c_str(), 1), FormatTar);
    EXPECT_EQ(DetectFormatByExtension(lzhNamed.c_str()), FormatLzh);
    EXPECT_EQ(DriverTable[FormatLzh]->Check(lzhNamed.c_str(), 1), 0);
    EXPECT_EQ(DetectFormatByContent(lzhNamed.c_str(), 1), FormatTar);
    std::vector<ArchiveEntry> entries(4);
    EXPECT_EQ(DriverTable[FormatTar]->List(made.c_str(), entries.data()), 3);
    EXPECT_TRUE(robot.Seen().empty()) << robot.Describe();
}

TEST_F(TarRealLibrary, TestShowsTheVerdictOfAFullCheck) {
    std::string archive = CompressSample("sound.tar");
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(archive, &bytes));
    std::string damaged = folder_->path() + "damaged.tar";
    ASSERT_TRUE(WriteWholeFile(damaged, bytes.substr(0, bytes.size() - 4)));  // The gzip length is cut.
    struct Case {
        const char* name;
        std::string archive;
        bool removeLibrary;
        std::vector<std::string> texts;  // The message boxes in order.
    };
    const Case cases[] = {
        {"sound", archive, false, {"書庫は正常です"}},
        {"gzip trailer cut", damaged, false, {"書庫は異常です"}},
        {"library removed", archive, true, {"\"tar32.dll\"\n", "書庫は異常です"}},
    };
    for (const Case& c : cases) {
        if (c.removeLibrary) {
            ASSERT_TRUE(folder_->Remove("tar32.dll"));
        }
        DialogRobot robot;
        robot.AnswerEverything();
        DriverTable[FormatTar]->Test(c.archive.c_str());
        ASSERT_EQ(robot.Seen().size(), c.texts.size()) << c.name << ": " << robot.Describe();
        for (size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(robot.Seen()[i].text.compare(0, c.texts[i].size(), c.texts[i]), 0)
                << c.name << ": " << robot.Describe();
        EXPECT_EQ(robot.Seen().back().caption, "検査結果") << c.name;
        if (!c.removeLibrary) {
            EXPECT_EQ(trace_->Calls("TarCheckArchive").back(), "TarCheckArchive\t" + c.archive + "\t2") << c.name;
        }
    }
    EXPECT_EQ(trace_->Commands("Tar").size(), 1u) << "the test itself sends no command";
}

TEST_F(TarRealLibrary, MakeSfxRefusesAndDeleteDoesNothing) {
    std::string archive = CompressSample("keep.tar");
    std::string before;
    ASSERT_TRUE(ReadWholeFile(archive, &before));
    size_t calls = trace_->Lines().size();
    DialogRobot robot;
    EXPECT_EQ(DriverTable[FormatTar]->MakeSfx(archive.c_str(), folder_->path().c_str()), 1);
    DriverTable[FormatTar]->DeleteMembers(archive.c_str(), "\"a.txt\" ");
    EXPECT_EQ(trace_->Lines().size(), calls) << "no library call";
    EXPECT_TRUE(robot.Seen().empty()) << robot.Describe();
    std::string after;
    ASSERT_TRUE(ReadWholeFile(archive, &after));
    EXPECT_TRUE(after == before);
    EXPECT_EQ(GetFileAttributesA((folder_->path() + "keep.exe").c_str()), INVALID_FILE_ATTRIBUTES);
}

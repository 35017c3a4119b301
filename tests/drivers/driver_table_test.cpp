// The driver table, the start-up probes and format detection.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "drivers/archive_driver.h"
#include "drivers/component_status.h"
#include "drivers/driver_classes.h"
#include "settings/settings.h"
#include "tests/drivers/driver_fixture.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/test_paths.h"

// Builds the table in a folder holding the given stand-ins; the table is
// destroyed at the end of the test.
class DriverTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder_.reset(new ComponentFolder("table_" + name));
    }
    void TearDown() override {
        DestroyDriverTable();
        folder_.reset();
    }
    void Build() { BuildDriverTable(nullptr); }
    std::unique_ptr<ComponentFolder> folder_;
};

TEST_F(DriverTableTest, TwelveDriversInFormatOrder) {
    Build();
    const std::type_info* expected[DriverCount] = {
        &typeid(LzhDriver), &typeid(ZipDriver), &typeid(CabDriver), &typeid(RarDriver),
        &typeid(TarDriver), &typeid(ArjDriver), &typeid(IshDriver), &typeid(Yz1Driver),
        &typeid(AceDriver), &typeid(GcaDriver), &typeid(NoaDriver), &typeid(Driver777)};
    for (int format = 0; format < DriverCount; ++format) {
        ASSERT_NE(DriverTable[format], nullptr) << "format " << format;
        EXPECT_TRUE(typeid(*DriverTable[format]) == *expected[format]) << "format " << format;
    }
    DestroyDriverTable();
    for (int format = 0; format < DriverCount; ++format) EXPECT_EQ(DriverTable[format], nullptr);
}

TEST_F(DriverTableTest, NothingInstalledShowsDashesEverywhere) {
    Settings.ArchiveOptions.ZipEncrypt = 1;
    Build();
    for (int id = 0; id < ComponentCount; ++id)
        EXPECT_STREQ(ComponentVersionText((ComponentId)id), "----") << ComponentFileName((ComponentId)id);
    EXPECT_EQ(Settings.ArchiveOptions.ZipEncrypt, 0);
    EXPECT_STREQ(DriverTable[Format777]->libraryName, "");
}

TEST_F(DriverTableTest, LibraryProbesAndVersionForms) {
    for (const char* library : {"unlha32.dll", "unzip32.dll", "Zip32j.dll", "zip32.dll", "Izip32j.dll",
                                "Zcrypt32.dll", "cab32.dll", "unrar32.dll", "Unrar.dll", "tar32.dll",
                                "unarj32j.dll", "ish32.dll", "yz1.dll", "unace.dll", "ungca32.dll", "noa.dll"})
        ASSERT_TRUE(folder_->AddFakeLibrary(library)) << library;
    ScopedEnvironment version("FAKE_ARCHIVER_VERSION", "231");
    ScopedEnvironment zp("FAKE_ZP_VERSION", "2 3 1");
    Build();
    struct Row { ComponentId id; const char* text; } rows[] = {
        {ComponentUnlha32, "2.31"}, {ComponentUnzip32, "2.31"}, {ComponentZip32j, "2.31"},
        {ComponentZip32, "2.31"},   {ComponentIzip32j, "OK!!"}, {ComponentZcrypt32, "OK!!"},
        {ComponentCab32, "2.31"},   {ComponentUnrar32, "2.31"}, {ComponentUnrarDll, "OK!!"},
        {ComponentTar32, "2.31"},   {ComponentUnarj32j, "2.31"}, {ComponentIsh32, "2.31"},
        {ComponentYz1, "2.31"},     {ComponentUnace, "OK!!"},   {ComponentUngca32, "2.31"},
        {ComponentNoa, "2.31"},
    };
    for (const Row& row : rows)
        EXPECT_STREQ(ComponentVersionText(row.id), row.text) << ComponentFileName(row.id);
}

TEST_F(DriverTableTest, ZipEncryptionNeedsItsComponents) {
    struct Row { const char* label; bool zip32, izip, zcrypt; int encrypt; } rows[] = {
        {"none", false, false, false, 0},
        {"Zcrypt32 only", false, false, true, 0},
        {"Izip32j only", false, true, false, 0},
        {"Izip32j and Zcrypt32", false, true, true, 1},
        {"zip32 alone", true, false, false, 1},
    };
    for (const Row& row : rows) {
        folder_->Remove("zip32.dll");
        folder_->Remove("Izip32j.dll");
        folder_->Remove("Zcrypt32.dll");
        if (row.zip32) folder_->AddFakeLibrary("zip32.dll");
        if (row.izip) folder_->AddFakeLibrary("Izip32j.dll");
        if (row.zcrypt) folder_->AddFakeLibrary("Zcrypt32.dll");
        Settings.ArchiveOptions.ZipEncrypt = 1;
        ZipDriver driver(nullptr);
        EXPECT_EQ(Settings.ArchiveOptions.ZipEncrypt, row.encrypt) << row.label;
    }
}

TEST_F(DriverTableTest, ToolsAreFoundByTheFileSearch) {
    ASSERT_TRUE(folder_->AddFile("Rar.exe"));
    ASSERT_TRUE(folder_->AddFile("Default.sfx"));
    ASSERT_TRUE(folder_->AddFile("gcac.exe"));
    ASSERT_TRUE(folder_->AddFile("777.exe"));
    ASSERT_TRUE(folder_->AddFile("Yzdec.exe"));
    ASSERT_TRUE(folder_->AddFile("Sfx32gui.dat"));
    Build();
    for (ComponentId id : {ComponentRarExe, ComponentDefaultSfx, ComponentGcac, Component777, ComponentYzdec,
                           ComponentSfx32gui})
        EXPECT_STREQ(ComponentVersionText(id), "OK!!") << ComponentFileName(id);
    EXPECT_STRCASEEQ(static_cast<RarDriver*>(DriverTable[FormatRar])->toolPath,
                     (folder_->path() + "Rar.exe").c_str());
    EXPECT_STRCASEEQ(static_cast<GcaDriver*>(DriverTable[FormatGca])->toolPath,
                     (folder_->path() + "gcac.exe").c_str());
    EXPECT_STRCASEEQ(DriverTable[Format777]->libraryName, (folder_->path() + "777.exe").c_str());
}

TEST_F(DriverTableTest, DefaultSfxCountsOnlyBesideTheRarExeFound) {
    // Rar.exe in a folder of PATH, Default.sfx only in the current folder.
    std::string toolFolder = MakeScratchFolder("table_rar_tools");
    ASSERT_TRUE(WriteWholeFile(toolFolder + "Rar.exe", "x"));
    ASSERT_TRUE(folder_->AddFile("Default.sfx"));
    char oldPath[32768];
    DWORD length = GetEnvironmentVariableA("PATH", oldPath, sizeof oldPath);
    std::string path = toolFolder + ";" + std::string(oldPath, length);
    SetEnvironmentVariableA("PATH", path.c_str());
    RarDriver driver(nullptr);
    SetEnvironmentVariableA("PATH", oldPath);
    EXPECT_TRUE(ComponentPresent(ComponentRarExe));
    EXPECT_FALSE(ComponentPresent(ComponentDefaultSfx));
    EXPECT_STRCASEEQ(driver.toolPath, (toolFolder + "Rar.exe").c_str());
}

TEST_F(DriverTableTest, DetectionByExtension) {
    Build();
    ASSERT_TRUE(folder_->AddFile("DATA.LZH", "x"));
    ASSERT_TRUE(folder_->AddFile("data.lzhx", "x"));
    ASSERT_TRUE(folder_->AddFile("empty.lzh", ""));
    ASSERT_TRUE(folder_->AddFile("noext", "x"));
    struct Row { const char* name; int format; } rows[] = {
        {"DATA.LZH", FormatLzh}, {"data.lzhx", -1}, {"empty.lzh", -1}, {"noext", -1},
        {"missing.cab", FormatCab},  // Not openable: left to the driver.
    };
    for (const Row& row : rows)
        EXPECT_EQ(DetectFormatByExtension((folder_->path() + row.name).c_str()), row.format) << row.name;
}

TEST_F(DriverTableTest, ExtensionsInFormatOrder) {
    const char* extensions[] = {".lzh", ".zip", ".cab", ".rar", ".tar", ".arj", ".ish",
                                ".yz1", ".ace", ".gca", ".noa", ".777", ".etc"};
    for (int format = 0; format <= FormatPlugin; ++format) {
        EXPECT_STREQ(FormatExtension(format), extensions[format]) << format;
        if (format == FormatPlugin) continue;
        std::string name = folder_->path() + "x" + extensions[format];
        ASSERT_TRUE(WriteWholeFile(name, "x"));
        EXPECT_EQ(DetectFormatByExtension(name.c_str()), format) << extensions[format];
    }
    std::string plugin = folder_->path() + "x.etc";
    ASSERT_TRUE(WriteWholeFile(plugin, "x"));
    EXPECT_EQ(DetectFormatByExtension(plugin.c_str()), -1) << "the plug-in extension is never detected";
}

TEST_F(DriverTableTest, DetectionByContent) {
    ASSERT_TRUE(folder_->AddFakeLibrary("unlha32.dll"));
    ASSERT_TRUE(folder_->AddFakeLibrary("unzip32.dll"));
    ASSERT_TRUE(folder_->AddFakeLibrary("cab32.dll"));
    Build();
    ASSERT_TRUE(folder_->AddFile("really_lzh.zip", "FAKE Unlha\n1 a\n"));
    ASSERT_TRUE(folder_->AddFile("data.lzhx", "FAKE Unlha\n1 a\n"));
    ASSERT_TRUE(folder_->AddFile("cabinet.bin", "FAKE Cab\n"));
    ASSERT_TRUE(folder_->AddFile("unknown.bin", "nothing"));
    ASSERT_TRUE(folder_->AddFile("empty.bin", ""));
    struct Row { const char* name; int format; } rows[] = {
        {"really_lzh.zip", FormatLzh}, {"data.lzhx", FormatLzh}, {"cabinet.bin", FormatCab},
        {"unknown.bin", -1}, {"empty.bin", -1},
    };
    DialogRobot robot;
    for (const Row& row : rows)
        EXPECT_EQ(DetectFormatByContent((folder_->path() + row.name).c_str(), 1), row.format) << row.name;
    EXPECT_TRUE(robot.Seen().empty()) << "absent libraries are skipped silently: " << robot.Describe();

    // Opening order: the extension says ZIP, ZIP's check refuses, content says LZH.
    std::string lzhAsZip = folder_->path() + "really_lzh.zip";
    int byExtension = DetectFormatByExtension(lzhAsZip.c_str());
    ASSERT_EQ(byExtension, FormatZip);
    EXPECT_EQ(DriverTable[byExtension]->Check(lzhAsZip.c_str(), 1), 0);
    EXPECT_EQ(DetectFormatByContent(lzhAsZip.c_str(), 1), FormatLzh);
}

TEST_F(DriverTableTest, UnlhaAbsentFromStartLetsContentDetectionGoOn) {
    ASSERT_TRUE(folder_->AddFakeLibrary("unzip32.dll"));
    Build();
    ASSERT_TRUE(folder_->AddFile("zipped.lzh", "FAKE UnZip\n"));
    DialogRobot robot;
    std::string path = folder_->path() + "zipped.lzh";
    EXPECT_EQ(DriverTable[FormatLzh]->Check(path.c_str(), 1), 0);
    EXPECT_EQ(DetectFormatByContent(path.c_str(), 1), FormatZip);
    EXPECT_TRUE(robot.Seen().empty()) << robot.Describe();
}

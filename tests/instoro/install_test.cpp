// Installing what the installer's boxes ask for, after removing everything
// that an earlier installation left.
#include <gtest/gtest.h>
#include <windows.h>

#include "setup/install.h"
#include "setup/library_state.h"
#include "tests/instoro/instoro_test_support.h"

class Install : public testing::Test {
protected:
    void SetUp() override {
        RemoveEverythingInstalled();
        for (FormatIcon& icon : FormatIcons) SetStandardIcon(&icon);
    }
    void TearDown() override {
        RemoveEverythingInstalled();
        DeleteClassesTree(".rar");
    }
};

TEST_F(Install, ShelltyModeCountsOnlyWithTheMenuInUse) {
    InstallChoices choices = {};
    for (bool& item : choices.menuItems) item = true;
    EXPECT_EQ(ChosenShelltyMode(choices), 0u) << "利用する unticked";
    choices.useMenu = true;
    EXPECT_EQ(ChosenShelltyMode(choices), 0x3000Fu);
    choices.menuItems[0] = choices.menuItems[3] = false;
    EXPECT_EQ(ChosenShelltyMode(choices), 0x30006u);
}

TEST_F(Install, ReinstallingTakesTheBackupAfresh) {
    SetClassesText(".rar", nullptr, "OtherArchiver.rar");
    InstallChoices choices = {};
    choices.formats[3] = true;
    InstallChosen(choices);
    EXPECT_EQ(ClassesText(".rar"), "Pakelo(rar)");
    EXPECT_EQ(ClassesText(".rar", "Pakelo_Backup"), "OtherArchiver.rar");
    InstallChosen(choices);
    EXPECT_EQ(ClassesText(".rar", "Pakelo_Backup"), "OtherArchiver.rar") << "restored, then backed up again";
    UninstallAll();
    EXPECT_EQ(ClassesText(".rar"), "OtherArchiver.rar");
    EXPECT_EQ(ClassesText(".rar", "Pakelo_Backup"), "<missing>");
}

TEST_F(Install, InstallingNothingRemovesEverything) {
    InstallChoices everything = {};
    for (bool& format : everything.formats) format = true;
    for (bool& entry : everything.entries) entry = true;
    everything.useMenu = true;
    for (bool& item : everything.menuItems) item = true;
    InstallChosen(everything);
    for (const char* extension : {".lzh", ".tgz", ".gz", ".taz", ".777"})
        EXPECT_TRUE(IsAssociated(extension)) << extension;
    EXPECT_TRUE(ClassesKeyExists("CLSID\\{7A3C91E2-5D04-4b6f-9E18-C2B7F0A4D635}"));

    RecordedRegsvr32.clear();
    InstallChosen(InstallChoices{});
    for (const char* extension : FormatExtensions) {
        EXPECT_FALSE(ClassesKeyExists(extension)) << extension;
        EXPECT_FALSE(ClassesKeyExists(std::string("Pakelo(") + (extension + 1) + ")")) << extension;
    }
    for (const char* extension : TarExtensions) EXPECT_FALSE(ClassesKeyExists(extension)) << extension;
    for (const EntryFile& entry : EntryFiles) EXPECT_FALSE(EntryFileExists(entry)) << entry.name;
    for (const char* key : {"CLSID\\{7A3C91E2-5D04-4b6f-9E18-C2B7F0A4D635}", "*\\shellex\\ContextMenuHandlers\\Pakelo-shellty",
                            ".PakeloExtract", "PakeloSendToCompress"})
        EXPECT_FALSE(ClassesKeyExists(key)) << key;
    EXPECT_EQ(DumpClassesTree("Pakelo"),
              (std::vector<std::string>{"Pakelo", "Pakelo|ShelltyMode=bin:00000000",
                                        "Pakelo|path=sz:" + std::string(HostFolder) + "Pakelo.exe"}));
    EXPECT_EQ(RecordedRegsvr32, (std::vector<std::string>{"/s /u \"" + std::string(LibraryPath) + "\""}))
        << "only the unregistration runs";
}

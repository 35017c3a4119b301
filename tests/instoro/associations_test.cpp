// Pointing extensions at Pakelo's classes, backing up and restoring the class
// they had, and the per-format icons.
#include <gtest/gtest.h>
#include <windows.h>

#include "common/text.h"
#include "setup/associations.h"
#include "setup/install.h"
#include "setup/library_state.h"
#include "tests/instoro/instoro_test_support.h"

class Associations : public testing::Test {
protected:
    void SetUp() override {
        RemoveEverythingInstalled();
        for (FormatIcon& icon : FormatIcons) SetStandardIcon(&icon);
    }
    void TearDown() override {
        RemoveEverythingInstalled();
        DeleteClassesTree("OtherArchiver.zip");
    }
};

TEST_F(Associations, BacksUpThePreviousClassAndGivesItBack) {
    struct Case {
        const char* name;
        bool keyBefore;
        const char* defaultBefore;  // nullptr: the key has no default value.
        const char* backupBefore;   // nullptr: no backup value.
        const char* backupAfter;    // After associating; nullptr: none.
        const char* defaultRestored;
        bool keyRestored;
    };
    const Case cases[] = {
        {"no key before", false, nullptr, nullptr, nullptr, nullptr, false},
        {"another class", true, "OtherArchiver.zip", nullptr, "OtherArchiver.zip", "OtherArchiver.zip", true},
        {"key without default", true, nullptr, nullptr, "", "", true},
        {"already Pakelo's, old backup kept", true, "Pakelo(zip)", "Older.zip", "Older.zip", "Older.zip", true},
        {"already Pakelo's, no backup", true, "Pakelo(zip)", nullptr, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        DeleteClassesTree(".zip");
        if (c.keyBefore) {
            HKEY key;
            ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, ".zip", &key), ERROR_SUCCESS) << c.name;
            RegCloseKey(key);
            SetClassesText(".zip\\OpenWithProgids", "OtherArchiver.zip", "");
        }
        if (c.defaultBefore) SetClassesText(".zip", nullptr, c.defaultBefore);
        if (c.backupBefore) SetClassesText(".zip", "Pakelo_Backup", c.backupBefore);

        EXPECT_TRUE(AssociateExtension(".zip", 1)) << c.name;
        EXPECT_EQ(ClassesText(".zip"), "Pakelo(zip)") << c.name;
        EXPECT_EQ(ClassesText(".zip", "Pakelo_Backup"), c.backupAfter ? c.backupAfter : "<missing>") << c.name;
        EXPECT_TRUE(IsAssociated(".zip")) << c.name;

        RestoreExtension(".zip", 1);
        EXPECT_EQ(ClassesKeyExists(".zip"), c.keyRestored) << c.name;
        if (c.keyRestored) {
            EXPECT_EQ(ClassesText(".zip"), c.defaultRestored) << c.name;
            EXPECT_EQ(ClassesText(".zip", "Pakelo_Backup"), "<missing>") << c.name;
            EXPECT_EQ(ClassesText(".zip\\OpenWithProgids", "OtherArchiver.zip"), "") << c.name << ": subkeys stay";
        }
    }
}

TEST_F(Associations, WritesTheFormatClass) {
    CopyText(FormatIcons[0].iconFile, "C:\\Icons\\アイコン.dll");
    FormatIcons[0].iconNumber = 7;
    ASSERT_TRUE(AssociateExtension(".lzh", 0));
    const std::string program = std::string(HostFolder) + "Pakelo.exe";
    EXPECT_EQ(DumpClassesTree("Pakelo(lzh)"), (std::vector<std::string>{
                                                   "Pakelo(lzh)",
                                                   "Pakelo(lzh)\\DefaultIcon",
                                                   "Pakelo(lzh)\\DefaultIcon|=sz:C:\\Icons\\アイコン.dll,7",
                                                   "Pakelo(lzh)\\shell",
                                                   "Pakelo(lzh)\\shell\\open",
                                                   "Pakelo(lzh)\\shell\\open\\command",
                                                   "Pakelo(lzh)\\shell\\open\\command|=sz:\"" + program +
                                                       "\" o# \"%1\"",
                                                   "Pakelo(lzh)\\shell\\open|=sz:Pakeloで開く",
                                                   "Pakelo(lzh)|=sz:書庫-lzh",
                                               }));
}

TEST_F(Associations, TarExtensionsShareOneClass) {
    for (const char* extension : TarExtensions) ASSERT_TRUE(AssociateExtension(extension, 4)) << extension;
    for (const char* extension : TarExtensions) {
        EXPECT_EQ(ClassesText(extension), "Pakelo(tar)") << extension;
        EXPECT_TRUE(IsAssociated(extension)) << extension;
    }
    EXPECT_EQ(ClassesText("Pakelo(tar)"), "書庫-taz") << "the last one names the class";
    // Associated means: names any of Pakelo's classes, and that class exists.
    SetClassesText(".pakelotest", nullptr, "Pakelo(lzh)");
    EXPECT_FALSE(IsAssociated(".pakelotest")) << "Pakelo(lzh) does not exist";
    ASSERT_TRUE(AssociateExtension(".lzh", 0));
    EXPECT_TRUE(IsAssociated(".pakelotest")) << "another format's class counts too";
    SetClassesText(".pakelotest", nullptr, "OtherArchiver.zip");
    EXPECT_FALSE(IsAssociated(".pakelotest"));
    DeleteClassesTree(".pakelotest");
    EXPECT_FALSE(IsAssociated(".pakelotest"));
}

TEST_F(Associations, ExtensionTakenOverLaterIsLeftAlone) {
    SetClassesText(".arj", nullptr, "OtherArchiver.zip");
    ASSERT_TRUE(AssociateExtension(".arj", 5));
    SetClassesText(".arj", nullptr, "Newcomer.arj");
    UninstallAll();
    EXPECT_EQ(ClassesText(".arj"), "Newcomer.arj");
    EXPECT_EQ(ClassesText(".arj", "Pakelo_Backup"), "OtherArchiver.zip") << "not Pakelo's to change";
    EXPECT_FALSE(ClassesKeyExists("Pakelo(arj)")) << "the class goes anyway";
    DeleteClassesTree(".arj");
}

TEST_F(Associations, OnlyPlainExtensionsNameAKey) {
    struct Case {
        const char* name;
        std::string extension;
        bool plain;
    };
    const Case cases[] = {
        {"ordinary", ".lzh", true},
        {"double-byte with a 0x5C trail byte", ".表", true},
        {"no dot", "lzh", false},
        {"dot only", ".", false},
        {"empty", "", false},
        {"backslash", ".pakelo\\shell", false},
        {"control character", ".pak\x01", false},
        {"lead byte without trail", ".pak\x81", false},
        {"255 bytes", "." + std::string(254, 'a'), true},
        {"256 bytes", "." + std::string(255, 'a'), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsPlainExtension(c.extension.c_str()), c.plain) << c.name;
        if (c.plain) continue;
        EXPECT_FALSE(AssociateExtension(c.extension.c_str(), 0)) << c.name;
        EXPECT_FALSE(IsAssociated(c.extension.c_str())) << c.name;
    }
    EXPECT_FALSE(ClassesKeyExists(".pakelo")) << "no key written through a backslash";
    EXPECT_FALSE(ClassesKeyExists("Pakelo(lzh)"));
    // An associated key's subkey is not an extension of its own.
    ASSERT_TRUE(AssociateExtension(".lzh", 0));
    SetClassesText(".lzh\\sub", nullptr, "Pakelo(lzh)");
    EXPECT_FALSE(IsAssociated(".lzh\\sub"));
    EXPECT_FALSE(AssociateExtension(".lzh\\sub", 0));
    EXPECT_EQ(ClassesText(".lzh\\sub", "Pakelo_Backup"), "<missing>");
    ASSERT_TRUE(AssociateExtension(".表", 0));
    EXPECT_TRUE(IsAssociated(".表"));
    RestoreExtension(".表", 0);
    EXPECT_FALSE(ClassesKeyExists(".表"));
}

TEST_F(Associations, LoadsIconsFromTheClasses) {
    struct Case {
        const char* name;
        const char* defaultIcon;  // nullptr: the format is not associated.
        const char* file;         // nullptr: the standard icon.
        int number;
    };
    const Case cases[] = {
        {"not associated", nullptr, nullptr, 1},
        {"file and number", "C:\\Icons\\a,b.dll,3", "C:\\Icons\\a,b.dll", 3},
        {"no comma", "C:\\Icons\\archive.ico", "C:\\Icons\\archive.ico", 0},
    };
    for (const Case& c : cases) {
        RemoveEverythingInstalled();
        if (c.defaultIcon) {
            ASSERT_TRUE(AssociateExtension(".cab", 2)) << c.name;
            SetClassesText("Pakelo(cab)\\DefaultIcon", nullptr, c.defaultIcon);
        }
        FormatIcons[2] = FormatIcon{"unchanged", 99};
        LoadFormatIcons();
        std::string file = c.file ? c.file : std::string(HostFolder) + "Pakelo.exe";
        EXPECT_EQ(FormatIcons[2].iconFile, file) << c.name;
        EXPECT_EQ(FormatIcons[2].iconNumber, c.number) << c.name;
    }
}

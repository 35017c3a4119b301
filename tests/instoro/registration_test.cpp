// The installer's registration of the shell extension and its removal.
#include <gtest/gtest.h>
#include <windows.h>

#include "setup/library_state.h"
#include "setup/registration.h"
#include "setup/registry_tools.h"
#include "setup/shellty_options.h"
#include "tests/instoro/instoro_test_support.h"

// Every key below HKEY_CLASSES_ROOT that the registration may write.
static const char* const RegisteredRoots[] = {
    "Pakelo",
    "CLSID\\{7A3C91E2-5D04-4b6f-9E18-C2B7F0A4D635}",
    "CLSID\\{0F6B2D94-8E71-4c3a-B5D9-3A1E6C7F2B08}",
    "*\\shellex\\ContextMenuHandlers\\Pakelo-shellty",
    "*\\shellex\\DragDropHandlers\\Pakelo-shellty",
    "*\\shellex\\PropertySheetHandlers\\Pakelo-shellty",
    "Directory\\shellex\\ContextMenuHandlers\\Pakelo-shellty",
    "Directory\\shellex\\DragDropHandlers\\Pakelo-shellty",
    "Directory\\shellex\\PropertySheetHandlers\\Pakelo-shellty",
    "Folder\\shellex\\ContextMenuHandlers\\Pakelo-shellty",
    "Folder\\shellex\\DragDropHandlers\\Pakelo-shellty",
    "Folder\\shellex\\PropertySheetHandlers\\Pakelo-shellty",
    "Drive\\shellex\\ContextMenuHandlers\\Pakelo-shellty",
    "Drive\\shellex\\DragDropHandlers\\Pakelo-shellty",
    "Drive\\shellex\\PropertySheetHandlers\\Pakelo-shellty",
    ".PakeloExtract",
    ".PakeloCompress",
    "PakeloSendToExtract",
    "PakeloSendToCompress",
};

static std::vector<std::string> DumpRegistered() {
    std::vector<std::string> lines;
    for (const char* root : RegisteredRoots) {
        std::vector<std::string> tree = DumpClassesTree(root);
        lines.insert(lines.end(), tree.begin(), tree.end());
    }
    return lines;
}

class Registration : public testing::Test {
protected:
    void SetUp() override { RemoveEverythingInstalled(); }
    void TearDown() override { RemoveEverythingInstalled(); }
};

TEST_F(Registration, FullRegistrationWritesEveryEntry) {
    RegisterShellExtension(0x0002000Du, 0xFF);
    const std::string program = std::string(HostFolder) + "Pakelo.exe";
    const std::string library = std::string(HostFolder) + "Instoro.pkx";
    const std::string first = "{7A3C91E2-5D04-4b6f-9E18-C2B7F0A4D635}";
    const std::string second = "{0F6B2D94-8E71-4c3a-B5D9-3A1E6C7F2B08}";
    EXPECT_EQ(library, LibraryPath);
    std::vector<std::string> expected = {
        "Pakelo",
        "Pakelo|ShelltyMode=bin:0d000200",
        "Pakelo|path=sz:" + program,
        "CLSID\\" + first,
        "CLSID\\" + first + "\\InprocServer32",
        "CLSID\\" + first + "\\InprocServer32|=sz:" + library,
        "CLSID\\" + first + "\\InprocServer32|ThreadingModel=sz:Apartment",
        "CLSID\\" + first + "|=sz:Pakelo-shellty",
        "CLSID\\" + second,
        "CLSID\\" + second + "\\InprocServer32",
        "CLSID\\" + second + "\\InprocServer32|=sz:" + library,
        "CLSID\\" + second + "\\InprocServer32|ThreadingModel=sz:Apartment",
        "CLSID\\" + second + "|=sz:Pakelo-shellty",
    };
    for (const char* type : {"*", "Directory", "Folder", "Drive"}) {
        std::string base = std::string(type) + "\\shellex\\";
        expected.push_back(base + "ContextMenuHandlers\\Pakelo-shellty");
        expected.push_back(base + "ContextMenuHandlers\\Pakelo-shellty|=sz:" + first);
        expected.push_back(base + "DragDropHandlers\\Pakelo-shellty");
        expected.push_back(base + "DragDropHandlers\\Pakelo-shellty|=sz:" + second);
        expected.push_back(base + "PropertySheetHandlers\\Pakelo-shellty");
        expected.push_back(base + "PropertySheetHandlers\\Pakelo-shellty|=sz:" + first);
    }
    std::vector<std::string> drops = {
        ".PakeloExtract",
        ".PakeloExtract|=sz:PakeloSendToExtract",
        ".PakeloCompress",
        ".PakeloCompress|=sz:PakeloSendToCompress",
        "PakeloSendToExtract",
        "PakeloSendToExtract\\DefaultIcon",
        "PakeloSendToExtract\\DefaultIcon|=sz:" + library + ",1",
        "PakeloSendToExtract\\option",
        "PakeloSendToExtract\\option\\RMenu",
        "PakeloSendToExtract\\option\\RMenu|Default=sz:",
        "PakeloSendToExtract\\option\\RMenu|DirectoryMakeMode=bin:00",
        "PakeloSendToExtract\\option\\RMenu|ExtraOpenMode=bin:00",
        "PakeloSendToExtract\\option\\RMenu|ExtraPlace=bin:00",
        "PakeloSendToExtract\\option\\RMenu|NoDirectoryMode=bin:00",
        "PakeloSendToExtract\\option\\SendTo",
        "PakeloSendToExtract\\option\\SendTo|Default=sz:",
        "PakeloSendToExtract\\option\\SendTo|DirectoryMakeMode=bin:00",
        "PakeloSendToExtract\\option\\SendTo|ExtraOpenMode=bin:00",
        "PakeloSendToExtract\\option\\SendTo|ExtraPlace=bin:00",
        "PakeloSendToExtract\\option\\SendTo|NoDirectoryMode=bin:00",
        "PakeloSendToExtract\\shellex",
        "PakeloSendToExtract\\shellex\\DropHandler",
        "PakeloSendToExtract\\shellex\\DropHandler|=sz:" + first,
        "PakeloSendToExtract|=sz:PakeloSendToExtra",
        "PakeloSendToExtract|NeverShowExt=sz:",
        "PakeloSendToCompress",
        "PakeloSendToCompress\\DefaultIcon",
        "PakeloSendToCompress\\DefaultIcon|=sz:" + library + ",2",
        "PakeloSendToCompress\\option",
        "PakeloSendToCompress\\option\\RMenu",
        "PakeloSendToCompress\\option\\RMenu|CompressPlace=bin:00",
        "PakeloSendToCompress\\option\\RMenu|CompressType=bin:00",
        "PakeloSendToCompress\\option\\RMenu|Default=sz:",
        "PakeloSendToCompress\\option\\RMenu|MakeSfxMode=bin:00",
        "PakeloSendToCompress\\option\\SendTo",
        "PakeloSendToCompress\\option\\SendTo|CompressPlace=bin:00",
        "PakeloSendToCompress\\option\\SendTo|CompressType=bin:00",
        "PakeloSendToCompress\\option\\SendTo|Default=sz:",
        "PakeloSendToCompress\\option\\SendTo|MakeSfxMode=bin:00",
        "PakeloSendToCompress\\shellex",
        "PakeloSendToCompress\\shellex\\DropHandler",
        "PakeloSendToCompress\\shellex\\DropHandler|=sz:" + second,
        "PakeloSendToCompress|=sz:PakeloSendToCompress",
        "PakeloSendToCompress|NeverShowExt=sz:",
    };
    expected.insert(expected.end(), drops.begin(), drops.end());
    std::vector<std::string> written = DumpRegistered();
    std::sort(expected.begin(), expected.end());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, expected);
    EXPECT_EQ(RecordedRegsvr32, (std::vector<std::string>{"/s \"" + library + "\""}));
}

TEST_F(Registration, WritesOnlyWhatTheChoicesNeed) {
    struct Case {
        const char* name;
        uint32_t mode;
        uint8_t entries;
        bool server;  // CLSIDs and handler keys, and regsvr32 started.
        bool extract;
        bool compress;
    };
    const Case cases[] = {
        {"nothing chosen", 0, 0x00, false, false, false},
        {"menu items only", 0x10001, 0x00, true, false, false},
        {"extract entry only", 0, 0x0F, true, true, false},
        {"compress entry only", 0, 0xF0, true, false, true},
        {"one bit of each entry", 0x2, 0x11, true, true, true},
    };
    for (const Case& c : cases) {
        RemoveEverythingInstalled();
        RegisterShellExtension(c.mode, c.entries);
        BYTE mode[4] = {};
        EXPECT_TRUE(ReadRegistryBinary(HKEY_CLASSES_ROOT, "Pakelo", "ShelltyMode", mode, 4)) << c.name;
        EXPECT_EQ(mode[0] | mode[1] << 8 | mode[2] << 16 | mode[3] << 24, (int)c.mode) << c.name;
        EXPECT_EQ(ClassesText("Pakelo", "path"), std::string(HostFolder) + "Pakelo.exe") << c.name;
        EXPECT_EQ(DumpClassesTree("Pakelo").size(), 3u) << c.name << ": the key and its two values";
        EXPECT_EQ(ClassesKeyExists("CLSID\\{7A3C91E2-5D04-4b6f-9E18-C2B7F0A4D635}"), c.server) << c.name;
        EXPECT_EQ(ClassesKeyExists("Folder\\shellex\\DragDropHandlers\\Pakelo-shellty"), c.server) << c.name;
        EXPECT_EQ(RecordedRegsvr32.size(), c.server ? 1u : 0u) << c.name;
        for (const char* key : {".PakeloExtract", "PakeloSendToExtract", "PakeloSendToExtract\\option\\SendTo",
                                "PakeloSendToExtract\\option\\RMenu"})
            EXPECT_EQ(ClassesKeyExists(key), c.extract) << c.name << ": " << key;
        for (const char* key : {".PakeloCompress", "PakeloSendToCompress", "PakeloSendToCompress\\option\\SendTo",
                                "PakeloSendToCompress\\option\\RMenu"})
            EXPECT_EQ(ClassesKeyExists(key), c.compress) << c.name << ": " << key;
    }
}

TEST_F(Registration, InstallingResetsTheOptionKeys) {
    ExtractOptions changed = {2, 1, 1, 3, "C:\\out\\"};
    SaveExtractOptions(MenuExtractOptionsKey, changed);
    RegisterShellExtension(0, 0x0F);
    ExtractOptions read = changed;
    LoadExtractOptions(MenuExtractOptionsKey, &read);
    EXPECT_EQ(read.DirectoryMakeMode, 0);
    EXPECT_EQ(read.ExtraOpenMode, 0);
    EXPECT_EQ(read.NoDirectoryMode, 0);
    EXPECT_EQ(read.ExtraPlace, 0);
    EXPECT_STREQ(read.Default, "");
}

TEST_F(Registration, UnregisteringRemovesItAllAndLeavesOthers) {
    SetClassesText("Folder\\shellex\\ContextMenuHandlers\\SomeoneElse", nullptr, "{1}");
    SetClassesText("PakeloSendToExtractOther", nullptr, "kept");
    RegisterShellExtension(0x3000F, 0xFF);
    RecordedRegsvr32.clear();
    UnregisterShellExtension();
    EXPECT_TRUE(DumpRegistered().empty());
    EXPECT_EQ(ClassesText("Folder\\shellex\\ContextMenuHandlers\\SomeoneElse"), "{1}");
    EXPECT_EQ(ClassesText("PakeloSendToExtractOther"), "kept");
    EXPECT_EQ(RecordedRegsvr32, (std::vector<std::string>{"/s /u \"" + std::string(LibraryPath) + "\""}));

    // Nothing registered: nothing to delete, and the command still runs.
    RecordedRegsvr32.clear();
    UnregisterShellExtension();
    EXPECT_EQ(RecordedRegsvr32.size(), 1u);
    EXPECT_EQ(ClassesText("Folder\\shellex\\ContextMenuHandlers\\SomeoneElse"), "{1}");
    DeleteClassesTree("Folder\\shellex\\ContextMenuHandlers\\SomeoneElse");
    DeleteClassesTree("PakeloSendToExtractOther");
}

TEST(DeleteKeyTree, RemovesADeepTreeAndNothingBesideIt) {
    SetClassesText("PakeloTreeTest\\kept", "value", "stays");
    for (const char* key : {"PakeloTreeTest\\gone\\a\\b\\c\\d", "PakeloTreeTest\\gone\\a\\b2", "PakeloTreeTest\\gone\\e",
                            "PakeloTreeTest\\gone\\f\\g\\h"})
        SetClassesText(key, "v", "x");
    SetClassesText("PakeloTreeTest\\gone", nullptr, "default");
    DeleteKeyTree(HKEY_CLASSES_ROOT, "PakeloTreeTest\\gone");
    EXPECT_EQ(DumpClassesTree("PakeloTreeTest"),
              (std::vector<std::string>{"PakeloTreeTest", "PakeloTreeTest\\kept", "PakeloTreeTest\\kept|value=sz:stays"}));
    DeleteKeyTree(HKEY_CLASSES_ROOT, "PakeloTreeTest\\missing");
    DeleteKeyTree(HKEY_CLASSES_ROOT, "PakeloTreeTest");
    EXPECT_FALSE(ClassesKeyExists("PakeloTreeTest"));
}

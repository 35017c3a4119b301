// Shell links and drop entries, and the six entry files of an installation.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include "setup/install.h"
#include "setup/shortcuts.h"
#include "tests/instoro/instoro_test_support.h"
#include "tests/support/test_paths.h"

static std::string WithoutBackslash(std::string folder) {
    folder.pop_back();
    return folder;
}

TEST(Shortcuts, LinkLeadsToTheTargetWithoutArguments) {
    std::string program = MakeScratchFolder("shortcut_program") + "ぷろぐらむ表";
    ASSERT_TRUE(CreateDirectoryA(program.c_str(), nullptr));
    std::string links = WithoutBackslash(MakeScratchFolder("shortcut_links"));
    std::string target = program + "\\Pakelo.exe";
    ASSERT_TRUE(WriteWholeFile(target, "MZ"));
    CreateShortcut(target.c_str(), links.c_str(), "Pakeloで開く");

    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    IShellLinkA* link = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, (void**)&link), S_OK);
    IPersistFile* file = nullptr;
    ASSERT_EQ(link->QueryInterface(IID_IPersistFile, (void**)&file), S_OK);
    WCHAR linkPath[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, (links + "\\Pakeloで開く.lnk").c_str(), -1, linkPath, MAX_PATH);
    EXPECT_EQ(file->Load(linkPath, STGM_READ), S_OK);
    char text[MAX_PATH] = "sentinel";
    EXPECT_EQ(link->GetPath(text, sizeof text, nullptr, SLGP_RAWPATH), S_OK);
    EXPECT_STREQ(text, target.c_str());
    EXPECT_EQ(link->GetDescription(text, sizeof text), S_OK);
    EXPECT_STREQ(text, "Pakeloで開く");
    EXPECT_EQ(link->GetWorkingDirectory(text, sizeof text), S_OK);
    EXPECT_STREQ(text, program.c_str()) << "the target's folder, cut stepping over 表's 0x5C";
    lstrcpyA(text, "sentinel");
    link->GetArguments(text, sizeof text);
    EXPECT_STREQ(text, "");
    file->Release();
    link->Release();
    CoUninitialize();
}

TEST(Shortcuts, DropEntryIsAnEmptyFileReplacingAnOldOne) {
    std::string folder = MakeScratchFolder("drop_entry");
    ASSERT_TRUE(WriteWholeFile(folder + "Pakeloで解凍.PakeloExtract", "old contents"));
    CreateDropEntry(WithoutBackslash(folder).c_str(), "Pakeloで解凍.PakeloExtract");
    std::string contents = "sentinel";
    ASSERT_TRUE(ReadWholeFile(folder + "Pakeloで解凍.PakeloExtract", &contents));
    EXPECT_EQ(contents, "");

    // A path past MAX_PATH is not made at all, not cut short.
    std::string longName(MAX_PATH, 'x');
    CreateDropEntry(WithoutBackslash(folder).c_str(), longName.c_str());
    CreateShortcut((folder + "Pakelo.exe").c_str(), WithoutBackslash(folder).c_str(), longName.c_str());
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "x*").c_str(), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "made " << found.cFileName;
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

TEST(Shortcuts, InstallationMakesAndRemovesTheSixEntryFiles) {
    RemoveEverythingInstalled();
    InstallChoices choices = {};
    for (bool& entry : choices.entries) entry = true;
    InstallChosen(choices);
    for (const EntryFile& entry : EntryFiles) EXPECT_TRUE(EntryFileExists(entry)) << entry.name;
    EXPECT_EQ(ClassesText(".PakeloExtract"), "PakeloSendToExtract");
    EXPECT_EQ(ClassesText(".PakeloCompress"), "PakeloSendToCompress");
    char sendTo[MAX_PATH];
    ASSERT_TRUE(SpecialFolderPath(CSIDL_SENDTO, sendTo, sizeof sendTo));
    std::string contents;
    ASSERT_TRUE(ReadWholeFile(std::string(sendTo) + "\\Pakeloで開く.lnk", &contents));
    EXPECT_GT(contents.size(), 0u) << "a link, not an empty file";

    // Only the compress entries: the extract class is not registered.
    choices = {};
    choices.entries[2] = choices.entries[5] = true;
    InstallChosen(choices);
    for (int i = 0; i < EntryFileCount; i++)
        EXPECT_EQ(EntryFileExists(EntryFiles[i]), i == 2 || i == 5) << EntryFiles[i].name;
    EXPECT_FALSE(ClassesKeyExists(".PakeloExtract"));
    EXPECT_TRUE(ClassesKeyExists("PakeloSendToCompress\\shellex\\DropHandler"));

    UninstallAll();
    for (const EntryFile& entry : EntryFiles) EXPECT_FALSE(EntryFileExists(entry)) << entry.name;
    RecordedRegsvr32.clear();
}

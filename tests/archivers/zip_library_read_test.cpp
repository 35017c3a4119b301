// unzip32.dll on archives made by Info-ZIP and 7-Zip: listing, testing and
// extraction give back exactly what went in.
#include <gtest/gtest.h>

#include "tests/archivers/zip_library_harness.h"
#include "tests/archivers/zip_test_files.h"
#include "tests/support/test_paths.h"
#include "tests/support/zip_fixtures.h"

namespace {

struct ExpectedFile {
    std::string name;  // As Windows sees it ('\' separators, Shift-JIS).
    std::string contents;
};

class ZipLibraryRead : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(LoadZipLibraries(&libraries)); }
    void TearDown() override { FreeZipLibraries(&libraries); }
    ZipLibraries libraries;
};

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

TEST_F(ZipLibraryRead, ArchivesOfInfoZipAnd7ZipListTestAndExtract) {
    std::string folder = MakeScratchFolder("zip_read_tools");
    std::string src = folder + "src\\";
    const std::string text = CompressibleText(200000), noise = RandomBytes(50000, 11);
    ASSERT_TRUE(PutFile(src, "text.txt", text));
    ASSERT_TRUE(PutFile(src, "noise.bin", noise));
    ASSERT_TRUE(PutFile(src, "sub\\deep.txt", "deep"));
    CreateDirectoryA((src + "hollow").c_str(), nullptr);
    std::string unixSrc = ShellQuote(UnixPath(src));
    // A Shift-JIS name as raw bytes on the Unix side (表ソ.txt: both second bytes
    // are 0x5C), stored unchanged by Info-ZIP in the C locale. (No backslashes
    // in the command: the Unix runner's quoting doubles them.)
    ASSERT_EQ(RunUnixCommand("mkdir -p " + ShellQuote(UnixPath(folder + "sjis")) + " && cd " +
                             ShellQuote(UnixPath(folder + "sjis")) + " && printf sjis > \"$(echo 955c835c2e747874 | xxd -r -p)\""),
              0);
    ASSERT_TRUE(PutFile(folder, "utf8\\日本語.txt", "utf-8 name"));

    std::vector<ExpectedFile> tree = {{"text.txt", text}, {"noise.bin", noise}, {"sub\\deep.txt", "deep"}};
    struct Case {
        const char* name;
        std::string make;  // Shell command run in the scratch folder.
        std::vector<ExpectedFile> files;
        std::vector<std::string> folders;
        std::string password;
        bool ae1 = false;  // 7-Zip writes AE-2 only: AE-1 is made from it (see ConvertAesToAe1).
    };
    std::string cdSrc = "cd src && ";
    std::vector<Case> cases = {
        {"Info-ZIP stored", cdSrc + "zip -qr -0 ../stored.zip .", tree, {"hollow", "sub"}, ""},
        {"Info-ZIP deflated", cdSrc + "zip -qr -9 ../deflated.zip .", tree, {"hollow"}, ""},
        {"Info-ZIP encrypted", cdSrc + "zip -qr -P secret ../encrypted.zip .", tree, {"hollow"}, "secret"},
        {"Info-ZIP streamed (data descriptors)", cdSrc + "zip -qr - . | cat > ../streamed.zip", tree, {"hollow"}, ""},
        {"Info-ZIP Shift-JIS name", "cd sjis && LANG=C LC_ALL=C zip -q ../sjis.zip *", {{"表ソ.txt", "sjis"}}, {}, ""},
        {"7-Zip deflated", cdSrc + "7zz a -tzip -bd -bso0 ../7z.zip .", tree, {"hollow"}, ""},
        {"7-Zip encrypted", cdSrc + "7zz a -tzip -bd -bso0 -psecret ../7zcrypt.zip .", tree, {}, "secret"},
        {"7-Zip UTF-8 name", "cd utf8 && 7zz a -tzip -bd -bso0 ../utf8.zip .", {{"日本語.txt", "utf-8 name"}}, {}, ""},
        {"7-Zip Deflate64", cdSrc + "7zz a -tzip -bd -bso0 -mm=Deflate64 ../d64.zip .", tree, {"hollow"}, ""},
        {"7-Zip AES-128 (AE-2)", cdSrc + "7zz a -tzip -bd -bso0 -psecret -mem=AES128 ../aes128.zip .", tree, {}, "secret"},
        {"7-Zip AES-192 stored (AE-2)", cdSrc + "7zz a -tzip -bd -bso0 -psecret -mem=AES192 -mm=Copy ../aes192.zip .", tree, {},
         "secret"},
        {"7-Zip AES-256 (AE-2)", cdSrc + "7zz a -tzip -bd -bso0 -psecret -mem=AES256 ../aes256.zip .", tree, {}, "secret"},
        {"7-Zip AES-256 (AE-1)", cdSrc + "7zz a -tzip -bd -bso0 -psecret -mem=AES256 ../ae1.zip .", tree, {}, "secret", true},
        {"7-Zip AES-256 Deflate64", cdSrc + "7zz a -tzip -bd -bso0 -psecret -mem=AES256 -mm=Deflate64 ../aesd64.zip .", tree,
         {}, "secret"},
        {"7-Zip AES-256 UTF-8 name", "cd utf8 && 7zz a -tzip -bd -bso0 -psecret -mem=AES256 ../utf8aes.zip .",
         {{"日本語.txt", "utf-8 name"}}, {}, "secret"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string archive = folder + "case" + std::to_string(index) + ".zip";
        std::string made = c.make;
        size_t target = made.rfind("../");
        size_t targetEnd = made.find(".zip", target) + 4;
        made.replace(target, targetEnd - target, ShellQuote(UnixPath(archive)));
        ASSERT_EQ(RunUnixCommand("cd " + ShellQuote(UnixPath(folder)) + " && " + made), 0);
        if (c.ae1) {
            std::string bytes;
            ASSERT_TRUE(ReadWholeFile(archive, &bytes));
            std::map<std::string, std::string> contents;
            for (const ExpectedFile& file : c.files) {
                std::string stored = file.name;
                for (char& ch : stored)
                    if (ch == '\\') ch = '/';
                contents[stored] = file.contents;
            }
            ASSERT_TRUE(ConvertAesToAe1(&bytes, contents));
            ASSERT_TRUE(WriteWholeFile(archive, bytes));
        }

        EXPECT_TRUE(libraries.UnZipCheckArchive(archive.c_str(), 1));
        EXPECT_TRUE(libraries.UnZipCheckArchive(archive.c_str(), 2));
        std::vector<ArcMemberInfo> members;
        ASSERT_TRUE(ListMembers(libraries, archive, &members));
        for (const ExpectedFile& file : c.files) {
            std::string stored = file.name;
            bool found = false;
            for (const ArcMemberInfo& member : members) {
                std::string listed = member.fileName;
                for (char& ch : listed)
                    if (ch == '/') ch = '\\';
                if (listed == stored) {
                    found = true;
                    EXPECT_EQ(member.uncompressedSize, file.contents.size()) << stored;
                    // AES members show the method inside, and the encryption flag.
                    EXPECT_TRUE(strcmp(member.method, "Stored") == 0 || strcmp(member.method, "Deflate") == 0 ||
                                strcmp(member.method, "Defl64") == 0)
                        << member.method;
                    EXPECT_EQ((member.flag & 1) != 0, !c.password.empty()) << stored;
                }
            }
            EXPECT_TRUE(found) << stored;
        }

        PasswordAnswers answers({c.password, c.password});
        std::string report;
        EXPECT_EQ(RunCommand(libraries.UnZip, "-t " + Quote(archive), &report), 0) << report;
        std::string out = folder + "out" + std::to_string(index) + "\\";
        EXPECT_EQ(RunCommand(libraries.UnZip, "-x1 " + Quote(archive) + " " + Quote(out) + " *.*", &report), 0) << report;
        for (const ExpectedFile& file : c.files) {
            std::string got;
            ASSERT_TRUE(ReadWholeFile(out + file.name, &got)) << file.name;
            EXPECT_TRUE(got == file.contents) << file.name;
        }
        // The modification time comes back (DOS times have two-second steps).
        WIN32_FILE_ATTRIBUTE_DATA original, extracted;
        if (GetFileAttributesExA((src + "text.txt").c_str(), GetFileExInfoStandard, &original) &&
            GetFileAttributesExA((out + "text.txt").c_str(), GetFileExInfoStandard, &extracted)) {
            ULARGE_INTEGER a, b;
            a.LowPart = original.ftLastWriteTime.dwLowDateTime, a.HighPart = original.ftLastWriteTime.dwHighDateTime;
            b.LowPart = extracted.ftLastWriteTime.dwLowDateTime, b.HighPart = extracted.ftLastWriteTime.dwHighDateTime;
            uint64_t difference = a.QuadPart > b.QuadPart ? a.QuadPart - b.QuadPart : b.QuadPart - a.QuadPart;
            EXPECT_LE(difference, 20000000u) << "time stamp of text.txt";
        }
        for (const std::string& name : c.folders)
            EXPECT_NE(GetFileAttributesA((out + name).c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u) << name;
        // Test and extraction ask once each, and only for encrypted archives.
        EXPECT_EQ(answers.asked, c.password.empty() ? 0u : 2u);
        ++index;
    }
}

TEST_F(ZipLibraryRead, MemberListsAndIgnoringFolders) {
    std::string folder = MakeScratchFolder("zip_read_select");
    std::string src = folder + "src\\";
    ASSERT_TRUE(PutFile(src, "a.txt", "a"));
    ASSERT_TRUE(PutFile(src, "docs\\b.txt", "b"));
    ASSERT_TRUE(PutFile(src, "docs\\inner\\c.txt", "c"));
    ASSERT_TRUE(PutFile(src, "-dash.txt", "dash"));
    std::string archive = folder + "sel.zip";
    ASSERT_EQ(RunUnixCommand("cd " + ShellQuote(UnixPath(src)) + " && zip -qr " + ShellQuote(UnixPath(archive)) + " ."), 0);

    struct Case {
        const char* name;
        std::string command;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    std::vector<Case> cases = {
        {"one member", "-x1 %A %D \"a.txt\" ", {"a.txt"}, {"docs"}},
        {"a folder with everything below", "-x1 %A %D \"docs\\*.*\" ", {"docs\\b.txt", "docs\\inner\\c.txt"}, {"a.txt"}},
        {"a name beginning with a dash", "-x1 %A %D \"-dash.txt\" ", {"-dash.txt"}, {"a.txt"}},
        {"ignoring folders", "-j %A %D *.*", {"a.txt", "b.txt", "c.txt"}, {"docs"}},
    };
    int index = 0;
    for (const Case& c : cases) {
        std::string out = folder + "out" + std::to_string(index++) + "\\";
        std::string command = c.command;
        command.replace(command.find("%A"), 2, Quote(archive));
        command.replace(command.find("%D"), 2, Quote(out));
        std::string report;
        EXPECT_EQ(RunCommand(libraries.UnZip, command, &report), 0) << c.name << "\n" << report;
        for (const std::string& name : c.present)
            EXPECT_NE(GetFileAttributesA((out + name).c_str()), INVALID_FILE_ATTRIBUTES) << c.name << ": " << name;
        for (const std::string& name : c.absent)
            EXPECT_EQ(GetFileAttributesA((out + name).c_str()), INVALID_FILE_ATTRIBUTES) << c.name << ": " << name;
    }
    std::string report;
    EXPECT_NE(RunCommand(libraries.UnZip, "-x1 " + Quote(archive) + " " + Quote(folder + "none\\") + " \"missing.txt\" ",
                         &report), 0);
    EXPECT_NE(RunCommand(libraries.UnZip, "-q " + Quote(archive), &report), 0) << "unknown switch";
}

TEST_F(ZipLibraryRead, Zip64MembersShowTheLargestSizeTheRecordHolds) {
    std::string folder = MakeScratchFolder("zip_read_zip64");
    std::string archive = folder + "big.zip";
    ASSERT_TRUE(WriteWholeFile(archive, HandMadeZip64Archive("huge.bin", "xx", 5ull << 30)));
    std::vector<ArcMemberInfo> members;
    ASSERT_TRUE(ListMembers(libraries, archive, &members));
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].uncompressedSize, 0xFFFFFFFFu);  // Not 5 GB wrapped to 1 GB.
    EXPECT_EQ(members[0].compressedSize, 2u);
    EXPECT_NE(members[0].flag & 0x40000000u, 0u);
    std::string report;
    EXPECT_NE(RunCommand(libraries.UnZip, "-t " + Quote(archive), &report), 0);
}

TEST_F(ZipLibraryRead, VersionsAndTheProbedLibraries) {
    EXPECT_EQ(libraries.UnZipGetVersion(), 100);
    EXPECT_EQ(libraries.ZipGetVersion(), 100);
    std::string bin = BuildBinFolder();
    HMODULE zip32 = LoadLibraryA((bin + "zip32.dll").c_str());
    ASSERT_NE(zip32, nullptr);
    typedef void(WINAPI * ZpVersionFunction)(unsigned char*);
    ZpVersionFunction version =
        reinterpret_cast<ZpVersionFunction>(reinterpret_cast<void*>(GetProcAddress(zip32, "ZpVersion")));
    ASSERT_NE(version, nullptr);
    unsigned char record[64];
    memset(record, 0xAA, sizeof record);
    version(record);
    EXPECT_EQ(record[0], 60);
    EXPECT_EQ(record[48], 1);
    EXPECT_EQ(record[49], 0);
    EXPECT_EQ(record[50], 0);
    EXPECT_EQ(record[60], 0xAA) << "wrote past the 60-byte record";
    FreeLibrary(zip32);
    for (const char* name : {"Izip32j.dll", "Zcrypt32.dll"}) {
        HMODULE module = LoadLibraryA((bin + name).c_str());
        EXPECT_NE(module, nullptr) << name;
        if (module) FreeLibrary(module);
    }
    DWORD attributes = GetFileAttributesA((bin + "Sfx32gui.dat").c_str());
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
}

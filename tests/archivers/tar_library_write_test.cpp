// Archives written by tar32.dll, read back by GNU tar, gzip and 7-Zip byte for
// byte; the old archive stays as it was when writing fails.
#include <gtest/gtest.h>

#include <algorithm>

#include "archivers/common/dos_time.h"
#include "tests/archivers/tar_test_support.h"
#include "tests/archivers/zip_library_harness.h"
#include "tests/archivers/zip_test_files.h"
#include "tests/support/test_paths.h"

namespace {

class TarLibraryWrite : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(LoadTarLibrary(&library));
        GetCurrentDirectoryA(sizeof previous, previous);
    }
    void TearDown() override {
        SetCurrentDirectoryA(previous);
        FreeTarLibrary(&library);
    }
    TarLibrary library;
    char previous[MAX_PATH] = {};
};

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

int64_t LastWriteUnixTime(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return ArcFileTimeToUnixTime(data.ftLastWriteTime);
}

bool SetLastWriteUnixTime(const std::string& path, int64_t unixTime) {
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    FILETIME time = ArcUnixTimeToFileTime(unixTime);
    bool ok = SetFileTime(file, nullptr, nullptr, &time) != 0;
    CloseHandle(file);
    return ok;
}

// The files whose names are ASCII. A Shift-JIS name that a Linux tool wrote
// as its bytes shows under Wine as some other name, so the shell command
// DropNonAsciiNames deletes such files where the tool extracted them.
const char DropNonAsciiNames[] = " && LC_ALL=C find . -name '*[! -~]*' -delete";
std::vector<TarTreeFile> AsciiNamed(std::vector<TarTreeFile> files) {
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const TarTreeFile& f) {
                                   for (char c : f.name)
                                       if (static_cast<unsigned char>(c) >= 0x80) return true;
                                   return false;
                               }),
                files.end());
    return files;
}

void ExpectSameTree(const std::vector<TarTreeFile>& expected, const std::vector<TarTreeFile>& actual, const char* row) {
    ASSERT_EQ(actual.size(), expected.size()) << row;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].name, expected[i].name) << row;
        EXPECT_TRUE(actual[i].contents == expected[i].contents) << row << ": " << expected[i].name;
    }
}

}  // namespace

TEST_F(TarLibraryWrite, GnuTarGzipAnd7ZipReadOurArchives) {
    std::string folder = MakeScratchFolder("tar_write_interop");
    std::string src = folder + "src\\";
    const std::string longName = std::string(70, 'L') + "\\" + std::string(90, 'm') + ".txt";
    ASSERT_TRUE(PutFile(src, "text.txt", CompressibleText(400000)));
    ASSERT_TRUE(PutFile(src, "noise.bin", RandomBytes(90000, 7)));
    ASSERT_TRUE(PutFile(src, "empty.txt", ""));
    ASSERT_TRUE(PutFile(src, "sub\\deep\\file.txt", "deep"));
    ASSERT_TRUE(PutFile(src, longName, "long name"));
    ASSERT_TRUE(PutFile(src, "表ソ.txt", "sjis"));
    ASSERT_TRUE(PutFile(src, "ro.txt", "read only"));
    CreateDirectoryA((src + "hollow").c_str(), nullptr);
    ASSERT_TRUE(SetLastWriteUnixTime(src + "text.txt", 1000000000));
    SetFileAttributesA((src + "ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    std::vector<TarTreeFile> expected = TarTreeBelow(src);
    ASSERT_EQ(expected.size(), 11u);
    ASSERT_TRUE(SetCurrentDirectoryA(src.c_str()));

    struct Case {
        const char* name;
        std::string switches, archive;
        bool gzip;
    };
    const Case cases[] = {
        {"-cvfz", "-cvfz", folder + "a.tar", true},
        {"-cf", "-cf", folder + "b.tar", false},
        {"-czf into the source folder", "-czf", src + "inside.tgz", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string report;
        ASSERT_EQ(RunCommand(library.Tar, c.switches + " " + Quote(c.archive) + " *.*", &report), 0) << report;
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(c.archive, &bytes));
        EXPECT_EQ(bytes.compare(0, 2, "\x1F\x8B") == 0, c.gzip);
        EXPECT_TRUE(library.TarCheckArchive(c.archive.c_str(), 2));
        std::vector<ArcMemberInfo> members;
        ASSERT_TRUE(ListTarMembers(library, c.archive, &members));
        EXPECT_EQ(members.size(), expected.size()) << "the archive itself is not a member";

        std::string unixArchive = ShellQuote(UnixPath(c.archive));
        if (c.gzip) {
            EXPECT_EQ(RunUnixCommand("gzip -t " + unixArchive), 0);
        }
        std::string byTar = folder + "gnu_" + c.switches.substr(1) + "\\", by7z = folder + "7z_" + c.switches.substr(1) + "\\";
        ASSERT_EQ(RunUnixCommand("mkdir -p " + ShellQuote(UnixPath(byTar)) + " && cd " + ShellQuote(UnixPath(byTar)) +
                                 " && LANG=C LC_ALL=C tar -xf " + unixArchive + DropNonAsciiNames),
                  0);
        // The Shift-JIS name reaches Linux as its bytes: GNU tar's listing is
        // searched for them.
        ExpectSameTree(AsciiNamed(expected), AsciiNamed(TarTreeBelow(byTar)), "GNU tar");
        EXPECT_EQ(RunUnixCommand("tar --quoting-style=literal -tf " + unixArchive + " | xxd -p | tr -d '\\n' | grep -q 955c835c2e747874"), 0);
        EXPECT_EQ(LastWriteUnixTime(byTar + "text.txt"), 1000000000);
        EXPECT_TRUE(GetFileAttributesA((byTar + "ro.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
        EXPECT_FALSE(GetFileAttributesA((byTar + "text.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
        std::string inner = c.gzip ? " && 7zz x -y -tgzip -bd -bso0 -so " + unixArchive + " < /dev/null > ../inner.tar && 7zz x -y -bd -bso0 ../inner.tar < /dev/null" : "";
        ASSERT_EQ(RunUnixCommand("mkdir -p " + ShellQuote(UnixPath(by7z)) + " && cd " + ShellQuote(UnixPath(by7z)) +
                                 (c.gzip ? inner : " && 7zz x -y -bd -bso0 " + unixArchive + " < /dev/null") + DropNonAsciiNames),
                  0);
        ExpectSameTree(AsciiNamed(expected), AsciiNamed(TarTreeBelow(by7z)), "7-Zip");
    }
}

TEST_F(TarLibraryWrite, NamedMembersFoldersAndLongNames) {
    std::string folder = MakeScratchFolder("tar_write_names");
    std::string src = folder + "src\\";
    const std::string veryLong = std::string(90, 'v') + "\\" + std::string(60, 'w') + ".txt";
    ASSERT_TRUE(PutFile(src, "one.txt", "one"));
    ASSERT_TRUE(PutFile(src, "two.txt", "two"));
    ASSERT_TRUE(PutFile(src, "pkg\\a.txt", "a"));
    ASSERT_TRUE(PutFile(src, "pkg\\inner\\b.txt", "b"));
    ASSERT_TRUE(PutFile(src, veryLong, "very long"));
    ASSERT_TRUE(SetCurrentDirectoryA(src.c_str()));
    struct Case {
        const char* name;
        std::string members;
        std::string listing;  // GNU tar's listing, one name a line.
    };
    const Case cases[] = {
        {"one file", "\"one.txt\" ", "one.txt\n"},
        {"a folder with all below", "\"pkg\\*.*\" ", "pkg/\npkg/a.txt\npkg/inner/\npkg/inner/b.txt\n"},
        {"a name over 100 bytes", "\"" + veryLong + "\"",
         std::string(90, 'v') + "/" + std::string(60, 'w') + ".txt\n"},
    };
    int index = 0;
    for (const Case& c : cases) {
        std::string archive = folder + "case" + std::to_string(index++) + ".tar";
        std::string report;
        ASSERT_EQ(RunCommand(library.Tar, "-cvfz " + Quote(archive) + " " + c.members, &report), 0) << c.name << report;
        std::string listing = folder + "listing.txt";
        ASSERT_EQ(RunUnixCommand("tar -tzf " + ShellQuote(UnixPath(archive)) + " | sort > " + ShellQuote(UnixPath(listing))), 0);
        std::string names;
        ASSERT_TRUE(ReadWholeFile(listing, &names));
        EXPECT_EQ(names, c.listing) << c.name;
    }
    std::string report;
    EXPECT_EQ(RunCommand(library.Tar, "-cvfz " + Quote(folder + "none.tar") + " \"absent.txt\"", &report), ArcErrorNoMatch);
    EXPECT_EQ(GetFileAttributesA((folder + "none.tar").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(TarLibraryWrite, AFailedWriteLeavesTheOldArchive) {
    std::string folder = MakeScratchFolder("tar_write_fail");
    std::string src = folder + "src\\";
    ASSERT_TRUE(PutFile(src, "a.txt", "a"));
    ASSERT_TRUE(PutFile(src, "locked.txt", "locked"));
    std::string archive = folder + "old.tar";
    ASSERT_TRUE(WriteWholeFile(archive, "the old archive"));
    ASSERT_TRUE(SetCurrentDirectoryA(src.c_str()));
    // Nobody else may read the file while this handle is open.
    HANDLE lock = CreateFileA((src + "locked.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    std::string report;
    EXPECT_EQ(RunCommand(library.Tar, "-cvfz " + Quote(archive) + " *.*", &report), ArcErrorSourceOpen) << report;
    CloseHandle(lock);
    EXPECT_NE(report.find("locked.txt"), std::string::npos) << report;
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(archive, &bytes));
    EXPECT_EQ(bytes, "the old archive");
    std::vector<std::string> names = FilesBelow(folder);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"old.tar", "src", "src\\a.txt", "src\\locked.txt"})) << "no temporary file";
    // With the lock gone the same command replaces the old archive.
    EXPECT_EQ(RunCommand(library.Tar, "-cvfz " + Quote(archive) + " *.*", &report), 0) << report;
    EXPECT_TRUE(library.TarCheckArchive(archive.c_str(), 2));
}

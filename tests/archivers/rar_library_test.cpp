// unrar32.dll read through its exports: the fixture archives (RAR 1.5-4.x and
// RAR 5, made by other programs) extract to the files other readers give,
// damaged ones fail cleanly, passwords are asked for in the library's dialog,
// and hostile names and links never reach outside the destination.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "tests/archivers/archiver_library.h"
#include "tests/archivers/rar_hand_made.h"
#include "tests/archivers/zip_library_harness.h"
#include "tests/support/test_paths.h"

namespace {

struct ExpectedFile {
    const char* name;
    uint32_t size;
    uint32_t crc;
};

struct FixtureCase {
    const char* archive;
    int result;  // Of the extraction.
    std::vector<ExpectedFile> files;
};

// What 7-Zip and unrar extract from each fixture (CRC-32 of each file), and
// our result code. Links are skipped (0x800E); members whose data is damaged
// leave nothing behind.
const std::vector<FixtureCase>& FixtureCases() {
    static const std::vector<FixtureCase> cases = {
#include "tests/archivers/rar_fixture_table.inc"
    };
    return cases;
}

std::map<std::string, std::pair<uint32_t, uint32_t>> FilesWithCrc(const std::string& folder) {
    std::map<std::string, std::pair<uint32_t, uint32_t>> files;
    for (const std::string& name : FilesBelow(folder)) {
        DWORD attributes = GetFileAttributesA((folder + name).c_str());
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        std::string data;
        ReadWholeFile(folder + name, &data);
        files[name] = {static_cast<uint32_t>(data.size()), TestCrc32(data)};
    }
    return files;
}

class RarLibraryTest : public ::testing::Test {
protected:
    ArchiverLibrary unrar{"unrar32.dll", "Unrar"};
    void SetUp() override {
        ASSERT_TRUE(unrar.Loaded());
    }
    std::string Fixture(const std::string& name) { return RarFixtureFolder() + name; }
    int Extract(const std::string& archive, const std::string& folder, std::string* report = nullptr,
                const std::string& members = "*.*", const char* command = "-x -u") {
        return unrar.Run(std::string(command) + " \"" + archive + "\" \"" + folder + "\" " + members, report);
    }
};

TEST_F(RarLibraryTest, VersionIsOnePointZero) { EXPECT_EQ(unrar.getVersion(), 100); }

TEST_F(RarLibraryTest, FixturesExtractToTheReferenceFiles) {
    for (const FixtureCase& c : FixtureCases()) {
        std::string out = MakeScratchFolder("rar_fixture");
        std::string report;
        int result = Extract(Fixture(c.archive), out, &report);
        EXPECT_EQ(result, c.result) << c.archive << "\n" << report;
        std::map<std::string, std::pair<uint32_t, uint32_t>> expected;
        for (const ExpectedFile& f : c.files) expected[f.name] = {f.size, f.crc};
        EXPECT_EQ(FilesWithCrc(out), expected) << c.archive << "\n" << report;
    }
}

TEST_F(RarLibraryTest, NamesOutsideTheCodePageAreWrittenUnderTheirRealNames) {
    std::string out = MakeScratchFolder("rar_unicode");
    std::string report;
    // Two of the members are symbolic links, skipped; the file and its hard link are written.
    EXPECT_EQ(Extract(Fixture("test_read_format_rar5_unicode.rar"), out, &report), 0x800E) << report;
    std::wstring folder(out.begin(), out.end());
    EXPECT_NE(GetFileAttributesW((folder + L"\U0001F44B\U0001F30E.txt").c_str()), INVALID_FILE_ATTRIBUTES) << report;
    EXPECT_NE(GetFileAttributesW((folder + L"\u24BD\u24D0\u24E1\u24D3 \u24C1\u24D8\u24DD\u24DA.txt").c_str()),
              INVALID_FILE_ATTRIBUTES)
        << report;
}

TEST_F(RarLibraryTest, ListingFillsEveryField) {
    std::vector<ArcMemberInfo> members;
    ASSERT_TRUE(unrar.List(Fixture("test_read_format_rar5_fileattr.rar"), &members));
    std::map<std::string, std::string> attributes;
    for (const ArcMemberInfo& m : members) attributes[m.fileName] = m.attribute;
    EXPECT_EQ(attributes["readonly.txt"], "r---a");
    EXPECT_EQ(attributes["hidden.txt"], "-h--a");
    EXPECT_EQ(attributes["system.txt"], "--s-a");
    EXPECT_EQ(attributes["ro_hidden.txt"], "rh--a");
    EXPECT_EQ(attributes["dir_rohidden\\"], "rh-d-");

    ASSERT_TRUE(unrar.List(Fixture("test_read_format_rar5_compressed.rar"), &members));
    ASSERT_EQ(members.size(), 1u);
    const ArcMemberInfo& m = members[0];
    EXPECT_STREQ(m.fileName, "test.bin");
    EXPECT_EQ(m.uncompressedSize, 1200u);
    EXPECT_EQ(m.crc, 0x7CCA70CDu);
    EXPECT_EQ(m.ratio, m.compressedSize * 1000 / 1200);
    EXPECT_STRNE(m.method, "-m0-");
    EXPECT_NE(m.date, 0);
    EXPECT_EQ(m.osType, static_cast<uint32_t>(ArcOsUnix));
}

// Files and folders get the times 7-Zip shows for them: RAR 5 keeps UTC times
// to 100 ns (compared in UTC), RAR 4 archives of this kind the creator's local
// time to two seconds (compared in local time).
TEST_F(RarLibraryTest, ExtractedFilesAndFoldersKeepTheirTimes) {
    struct Row {
        const char* archive;
        const char* member;
        bool local;
        WORD year, month, day, hour, minute, second;
        DWORD hundredNanoseconds;  // Within the second.
    } rows[] = {
        {"test_read_format_rar.rar", "test.txt", true, 2011, 6, 26, 14, 53, 46, 0},
        {"test_read_format_rar.rar", "testdir\\test.txt", true, 2011, 6, 26, 14, 59, 7, 0},
        {"test_read_format_rar.rar", "testemptydir", true, 2011, 6, 21, 21, 28, 59, 0},
        {"test_read_format_rar5_compressed.rar", "test.bin", false, 2018, 9, 27, 4, 7, 39, 5146606},
        {"test_read_format_rar5_fileattr.rar", "hidden.txt", false, 2019, 5, 9, 20, 23, 27, 2074610},
        {"test_read_format_rar5_fileattr.rar", "dir_hidden", false, 2019, 5, 9, 20, 23, 44, 8070266},
    };
    std::map<std::string, std::string> folders;
    for (const Row& row : rows) {
        if (!folders.count(row.archive)) {
            folders[row.archive] = MakeScratchFolder("rar_times");
            std::string report;
            Extract(Fixture(row.archive), folders[row.archive], &report);
        }
        std::string path = folders[row.archive] + row.member;
        HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
        FILETIME written{};
        GetFileTime(file, nullptr, nullptr, &written);
        CloseHandle(file);
        FILETIME shown = written;
        if (row.local) FileTimeToLocalFileTime(&written, &shown);
        SYSTEMTIME t{};
        FileTimeToSystemTime(&shown, &t);
        ULARGE_INTEGER ticks{};
        ticks.LowPart = shown.dwLowDateTime;
        ticks.HighPart = shown.dwHighDateTime;
        EXPECT_EQ((std::vector<WORD>{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond}),
                  (std::vector<WORD>{row.year, row.month, row.day, row.hour, row.minute, row.second}))
            << row.archive << " " << row.member;
        EXPECT_EQ(static_cast<DWORD>(ticks.QuadPart % 10000000u), row.hundredNanoseconds)
            << row.archive << " " << row.member;
    }
}

TEST_F(RarLibraryTest, SizesPastFourGigabytesAreCappedAndFlagged) {
    std::string folder = MakeScratchFolder("rar_big");
    HandMadeRarMember big;
    big.name = "big.bin";
    big.data = "x";
    big.declaredSize = 5ull << 30;
    ASSERT_TRUE(WriteWholeFile(folder + "big.rar", HandMadeRar5({big})));
    std::vector<ArcMemberInfo> members;
    ASSERT_TRUE(unrar.List(folder + "big.rar", &members));
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].uncompressedSize, 0xFFFFFFFFu);
    EXPECT_NE(members[0].flag & 0x40000000u, 0u);
    // The data is one byte where five gigabytes are declared: nothing is left.
    EXPECT_EQ(Extract(folder + "big.rar", folder + "out\\"), 0x8005);
    EXPECT_TRUE(FilesBelow(folder + "out\\").empty());
}

TEST_F(RarLibraryTest, ChecksTellSoundFromDamaged) {
    struct Case {
        const char* archive;
        BOOL basic, full;
    } cases[] = {
        {"test_read_format_rar5_solid.rar", TRUE, TRUE},
        {"test_read_format_rar5_multiarchive.part01.rar", TRUE, TRUE},
        {"test_read_format_rar5_stored.rar", TRUE, TRUE},
        {"test_read_format_rar5_loop_bug.rar", TRUE, FALSE},
        {"test_read_format_rar5_bad_tables.rar", TRUE, FALSE},
        {"test_read_format_rar5_leftshift1.rar", FALSE, FALSE},
        {"test_read_format_rar_endarc_huge.rar", FALSE, FALSE},
        // Encrypted members and headers are checked as far as no password is needed.
        {"test_read_format_rar5_encrypted.rar", TRUE, TRUE},
        {"test_read_format_rar5_encrypted_filenames.rar", TRUE, TRUE},
        {"README.md", FALSE, FALSE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unrar.checkArchive(Fixture(c.archive).c_str(), 1), c.basic) << c.archive;
        EXPECT_EQ(unrar.checkArchive(Fixture(c.archive).c_str(), 2), c.full) << c.archive;
    }
}

TEST_F(RarLibraryTest, TestCommandReportsEachMember) {
    std::string report;
    EXPECT_EQ(unrar.Run("-t \"" + Fixture("test_read_format_rar5_solid.rar") + "\"", &report), 0) << report;
    EXPECT_NE(report.find("test6.bin"), std::string::npos);
    EXPECT_NE(report.find("No errors detected"), std::string::npos);
    EXPECT_EQ(unrar.Run("-t \"" + Fixture("test_read_format_rar5_loop_bug.rar") + "\"", &report), 0x8005);
}

TEST_F(RarLibraryTest, SelectedMembersOfASolidArchive) {
    // The last member of a solid archive needs every member before it decoded.
    std::string out = MakeScratchFolder("rar_solid_pick");
    std::string report;
    EXPECT_EQ(Extract(Fixture("test_read_format_rar5_solid.rar"), out, &report, "\"test6.bin\" \"nothing.txt\""),
              0x800B)
        << report;
    EXPECT_EQ(FilesBelow(out), std::vector<std::string>{"test6.bin"});
    EXPECT_NE(report.find("nothing.txt"), std::string::npos);
}

TEST_F(RarLibraryTest, ExtractWithoutFoldersFlattens) {
    std::string out = MakeScratchFolder("rar_flat");
    EXPECT_EQ(Extract(Fixture("test_read_format_rar5_multiarchive.part01.rar"), out, nullptr, "*.*", "-e -u"), 0);
    std::vector<std::string> files = FilesBelow(out);
    EXPECT_EQ(files, (std::vector<std::string>{"bsdcat_test", "bsdtar_test"}));
}

TEST_F(RarLibraryTest, PasswordSwitchIsRefusedAndMaskedInTheTrace) {
    std::string folder = MakeScratchFolder("rar_trace");
    std::string trace = folder + "trace.txt";
    SetEnvironmentVariableA("ARCHIVER_TRACE", trace.c_str());
    int result = unrar.Run("-x -psecret \"" + Fixture("test_read_format_rar5_stored.rar") + "\" \"" + folder + "\"");
    SetEnvironmentVariableA("ARCHIVER_TRACE", nullptr);
    EXPECT_EQ(result, 0x8001);
    std::string text;
    ASSERT_TRUE(ReadWholeFile(trace, &text));
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    EXPECT_NE(text.find("Unrar\t"), std::string::npos) << text;
}

TEST_F(RarLibraryTest, HostileNamesStayInsideTheDestination) {
    std::string folder = MakeScratchFolder("rar_hostile");
    struct Case {
        const char* name;
        const char* expected;  // Where the file lands, relative to the destination.
    } cases[] = {
        {"../escape.txt", "escape.txt"},
        {"C:/Windows/x.txt", "Windows\\x.txt"},
        {"a.txt:stream.exe", "a.txt_stream.exe"},
        {"CON", "_CON"},
        {"dots./b.txt", "dots_\\b.txt"},
    };
    for (const Case& c : cases) {
        HandMadeRarMember member;
        member.name = c.name;
        member.data = "hostile";
        std::string out = folder + "out\\";
        MakeScratchFolder("rar_hostile\\out");
        ASSERT_TRUE(WriteWholeFile(folder + "h.rar", HandMadeRar5({member})));
        std::string report;
        EXPECT_EQ(Extract(folder + "h.rar", out, &report), 0x800C) << c.name << "\n" << report;
        EXPECT_EQ(FilesWithCrc(out).count(c.expected), 1u) << c.name << "\n" << report;
        EXPECT_EQ(GetFileAttributesA((folder + "escape.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    }
}

TEST_F(RarLibraryTest, LinksAreNeverCreated) {
    std::string folder = MakeScratchFolder("rar_links");
    HandMadeRarMember target, symlink, hardlink, outside;
    target.name = "file.txt";
    target.data = "target";
    symlink.name = "link.txt";
    symlink.redirect = 1;
    symlink.redirectTarget = "../../outside.txt";
    hardlink.name = "copy.txt";
    hardlink.redirect = 4;
    hardlink.redirectTarget = "file.txt";
    outside.name = "outside.txt";
    outside.redirect = 4;
    outside.redirectTarget = "../../../Windows/win.ini";
    ASSERT_TRUE(WriteWholeFile(folder + "l.rar", HandMadeRar5({target, symlink, hardlink, outside})));
    std::string out = folder + "out\\", report;
    EXPECT_EQ(Extract(folder + "l.rar", out, &report), 0x800E) << report;
    // The hard link to a file extracted in the same run becomes a copy of it.
    std::map<std::string, std::pair<uint32_t, uint32_t>> files = FilesWithCrc(out);
    EXPECT_EQ(files.size(), 2u) << report;
    EXPECT_EQ(files["copy.txt"], files["file.txt"]);
}

TEST_F(RarLibraryTest, ExistingFileSurvivesADamagedMember) {
    std::string out = MakeScratchFolder("rar_keep");
    ASSERT_TRUE(WriteWholeFile(out + "a", "good old file"));
    EXPECT_EQ(Extract(Fixture("test_read_format_rar5_loop_bug.rar"), out), 0x8005);
    std::string data;
    ASSERT_TRUE(ReadWholeFile(out + "a", &data));
    EXPECT_EQ(data, "good old file");
    EXPECT_EQ(FilesBelow(out), std::vector<std::string>{"a"});
}

}  // namespace

// tar32.dll against hostile archives: names that try to leave the destination,
// links that try to redirect later members, sizes and blocks that lie, and
// damaged or truncated data. Nothing may land outside the destination, and a
// good file is never replaced by a member that fails.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/archivers/tar_test_support.h"
#include "tests/archivers/zip_library_harness.h"
#include "tests/archivers/zip_test_files.h"
#include "tests/support/test_paths.h"

namespace {

class TarLibrarySafety : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(LoadTarLibrary(&library)); }
    void TearDown() override { FreeTarLibrary(&library); }
    TarLibrary library;
};

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

std::string FileMember(const std::string& name, const std::string& data, char type = '0') {
    TarHeaderFields fields;
    fields.name = name;
    fields.type = type;
    fields.size = type == '0' ? data.size() : 0;
    return TarMemberBytes(fields, type == '0' ? data : "");
}

std::string LinkMember(const std::string& name, const std::string& target, char type) {
    TarHeaderFields fields;
    fields.name = name;
    fields.linkName = target;
    fields.type = type;
    return TarMemberBytes(fields, "");
}

// Puts a new checksum into a header block that a test has changed.
void Rechecksum(std::string* bytes, size_t headerOffset) {
    unsigned char* header = reinterpret_cast<unsigned char*>(&(*bytes)[headerOffset]);
    memset(header + TarChecksumOffset, ' ', TarChecksumWidth);
    unsigned sum = 0;
    for (size_t i = 0; i < TarBlockSize; ++i) sum += header[i];
    snprintf(reinterpret_cast<char*>(header + TarChecksumOffset), 8, "%06o", sum);
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST_F(TarLibrarySafety, HostileNamesStayInsideTheDestination) {
    struct Case {
        const char* name;
        std::string stored;
        const char* expected;  // Where the member lands inside out\, or "" when it is refused.
        int result;
    };
    const std::string longName = std::string(150, 'a') + "/" + std::string(150, 'b') + ".txt";
    const Case cases[] = {
        {"parent folder", "../evil.txt", "evil.txt", ArcErrorUnsafeName},
        {"parent inside a path", "a/../../evil.txt", "a\\evil.txt", ArcErrorUnsafeName},
        {"backslash parents", "..\\..\\evil.txt", "evil.txt", ArcErrorUnsafeName},
        {"rooted", "/rooted.txt", "rooted.txt", ArcOk},
        {"drive", "C:/drive.txt", "drive.txt", ArcErrorUnsafeName},
        {"drive-relative", "C:relative.txt", "relative.txt", ArcErrorUnsafeName},
        {"UNC", "//server/share/unc.txt", nullptr, ArcErrorUnsafeName},
        {"stream", "a.txt:evil.exe", "a.txt_evil.exe", ArcErrorUnsafeName},
        {"device", "CON", "_CON", ArcErrorUnsafeName},
        {"trailing dot and blank", "trail. ", "trail__", ArcErrorUnsafeName},
        {"longer than a path", longName, "", ArcErrorNameTooLong},
        // A file without a usable name is not dropped silently: it gets a
        // substitute name and a report line, as in the other libraries.
        {"empty name", "", "_unnamed_1", ArcOk},
        {"a lone dot", ".", "_unnamed_1", ArcOk},
    };
    std::string folder = MakeScratchFolder("tar_safety_names");
    int index = 0;
    for (const Case& c : cases) {
        std::string root = folder + std::to_string(index++) + "\\";
        CreateDirectoryA(root.c_str(), nullptr);
        std::string archive = root + "a.tar";
        std::string bytes = c.stored.size() < 100 ? FileMember(c.stored, "data") : TarLongNameMemberBytes(c.stored, "data");
        bytes += FileMember("fine.txt", "fine") + TarEndBytes();
        ASSERT_TRUE(WriteWholeFile(archive, bytes)) << c.name;
        std::string out = root + "out\\";
        std::string report;
        EXPECT_EQ(RunCommand(library.Tar, "-xvf " + Quote(archive) + " " + Quote(out) + " *.*", &report), c.result)
            << c.name << ": " << report;
        for (const std::string& name : FilesBelow(root))
            EXPECT_TRUE(name == "a.tar" || name == "out" || name.compare(0, 4, "out\\") == 0) << c.name << ": " << name;
        std::string contents;
        EXPECT_TRUE(ReadWholeFile(out + "fine.txt", &contents)) << c.name << ": later members go on";
        if (c.expected && *c.expected) {
            EXPECT_TRUE(ReadWholeFile(out + c.expected, &contents)) << c.name << ": " << report;
            EXPECT_EQ(contents, "data") << c.name;
        }
        if (c.expected && std::string(c.expected).compare(0, 9, "_unnamed_") == 0) {
            EXPECT_NE(report.find("has no usable name"), std::string::npos) << c.name << ": " << report;
        }
        if (c.expected && !*c.expected) {
            EXPECT_EQ(FilesBelow(out), std::vector<std::string>{"fine.txt"}) << c.name;
            EXPECT_NE(report.find("skipped: "), std::string::npos) << c.name << ": the refusal is reported: " << report;
        }
    }
}

TEST_F(TarLibrarySafety, LinksCannotRedirectLaterMembers) {
    std::string folder = MakeScratchFolder("tar_safety_links");
    std::string archive = folder + "a.tar";
    // A symbolic link to the parent, then a member "through" it; a hard link
    // to a file outside; a hard link to a member that comes later.
    std::string bytes = LinkMember("escape", "../", '2') + FileMember("escape/x.txt", "x") +
                        LinkMember("passwd", "/etc/passwd", '1') + LinkMember("early", "late.txt", '1') +
                        FileMember("late.txt", "late") + TarEndBytes();
    ASSERT_TRUE(WriteWholeFile(archive, bytes));
    std::string out = folder + "out\\";
    std::string report;
    EXPECT_EQ(RunCommand(library.Tar, "-xvf " + Quote(archive) + " " + Quote(out), &report), ArcErrorSkippedMember)
        << report;
    EXPECT_EQ(Sorted(FilesBelow(out)), (std::vector<std::string>{"escape", "escape\\x.txt", "late.txt"})) << report;
    EXPECT_EQ(Sorted(FilesBelow(folder)).size(), 5u) << "nothing beside out\\ and the archive";
    for (const char* skipped : {"escape", "passwd", "early"})
        EXPECT_NE(report.find(std::string("skipped: ") + skipped), std::string::npos) << skipped << ": " << report;
}

TEST_F(TarLibrarySafety, DamagedArchivesFailWithoutReplacingGoodFiles) {
    std::string folder = MakeScratchFolder("tar_safety_damage");
    const std::string payload = RandomBytes(100000, 3);
    std::string plain = FileMember("good.txt", payload) + TarEndBytes();
    std::string gzip = GzipBytes(plain);

    struct Case {
        const char* name;
        std::string bytes;
        bool replacesGoodFile;  // The member decodes completely before the fault shows.
    };
    std::vector<Case> cases;
    cases.push_back({"plain, cut inside the data", plain.substr(0, 50000), false});
    cases.push_back({"plain, cut inside the header", plain.substr(0, 300), false});
    cases.push_back({"gzip, cut in the middle", gzip.substr(0, gzip.size() / 2), false});
    std::string flipped = gzip;
    flipped[flipped.size() - 6] ^= 0x55;  // Inside the CRC-32 of the trailer.
    cases.push_back({"gzip CRC wrong", flipped, true});
    std::string badSum = plain;
    badSum[10] ^= 1;
    cases.push_back({"header checksum wrong", badSum, false});
    std::string huge = plain;
    memcpy(&huge[TarSizeOffset], "17777777777", 11);  // 2 GiB, far more than the file has.
    Rechecksum(&huge, 0);
    cases.push_back({"size past the end", huge, false});
    // The same lie inside gzip: a claimed terabyte (base-256) backed by 1 MB.
    std::string bomb = plain.substr(0, TarBlockSize) + std::string(1 << 20, '\0');
    memset(&bomb[TarSizeOffset], 0, TarSizeWidth);
    bomb[TarSizeOffset] = static_cast<char>(0x80);
    bomb[TarSizeOffset + 6] = 1;  // 2^40.
    Rechecksum(&bomb, 0);
    cases.push_back({"gzip, terabyte claimed", GzipBytes(bomb), false});
    unsigned char block[TarBlockSize];
    TarBuildLongNameHeader('L', 1ull << 30, block);
    cases.push_back({"long-name block of a gigabyte",
                     std::string(reinterpret_cast<char*>(block), sizeof block) + std::string(4096, 'n') + plain, false});
    std::string badPax = TarPaxBytes({"path=x.txt"});
    badPax[TarBlockSize] = '9';  // The record's length now points past the header.
    cases.push_back({"pax record length wrong", badPax + plain, false});
    cases.push_back({"extended header and then the end", TarPaxBytes({"path=x.txt"}) + TarEndBytes(), false});

    int index = 0;
    for (const Case& c : cases) {
        std::string archive = folder + "case" + std::to_string(index) + ".tar";
        ASSERT_TRUE(WriteWholeFile(archive, c.bytes)) << c.name;
        EXPECT_FALSE(library.TarCheckArchive(archive.c_str(), 2)) << c.name;
        std::string out = folder + "out" + std::to_string(index++) + "\\";
        CreateDirectoryA(out.c_str(), nullptr);
        ASSERT_TRUE(WriteWholeFile(out + "good.txt", "keep"));
        std::string report;
        int result = RunCommand(library.Tar, "-xvf " + Quote(archive) + " " + Quote(out) + " *.*", &report);
        EXPECT_NE(result, 0) << c.name << ": " << report;
        EXPECT_NE(report.find("error"), std::string::npos) << c.name << ": " << report;
        EXPECT_EQ(FilesBelow(out), std::vector<std::string>{"good.txt"}) << c.name << ": no temporary file left";
        std::string contents;
        ASSERT_TRUE(ReadWholeFile(out + "good.txt", &contents));
        if (c.replacesGoodFile) {
            EXPECT_EQ(result, ArcErrorCrc) << c.name;
        } else {
            EXPECT_EQ(contents, "keep") << c.name;
        }
    }
}

// The quick check reads the first header only (inside gzip each further one
// costs decoding everything before it); the full check still finds a damaged
// header further on, plain or compressed.
TEST_F(TarLibrarySafety, QuickCheckReadsTheFirstHeaderFullCheckEveryOne) {
    std::string folder = MakeScratchFolder("tar_safety_quick_check");
    std::string second = FileMember("b.txt", "second");
    second[0] ^= 0x20;  // The header's checksum no longer matches.
    const std::string damaged = FileMember("a.txt", std::string(5000, 'a')) + second + TarEndBytes();
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {{"plain", damaged}, {"gzip", GzipBytes(damaged)}};
    for (const auto& c : cases) {
        std::string archive = folder + "damaged.tar";
        ASSERT_TRUE(WriteWholeFile(archive, c.bytes)) << c.name;
        EXPECT_TRUE(library.TarCheckArchive(archive.c_str(), 1)) << c.name;
        EXPECT_FALSE(library.TarCheckArchive(archive.c_str(), 2)) << c.name;
    }
}

TEST_F(TarLibrarySafety, FilesThatAreNoTarArchives) {
    std::string folder = MakeScratchFolder("tar_safety_foreign");
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"text", "this is not an archive, just some words\r\n"},
        {"gzip of text", GzipBytes(CompressibleText(5000))},
        {"gzip of nothing", GzipBytes("")},
        {"random block", RandomBytes(2048, 9)},
    };
    for (const auto& c : cases) {
        std::string path = folder + "file.bin";
        ASSERT_TRUE(WriteWholeFile(path, c.bytes));
        EXPECT_FALSE(library.TarCheckArchive(path.c_str(), 1)) << c.name;
        EXPECT_FALSE(library.TarCheckArchive(path.c_str(), 2)) << c.name;
        EXPECT_EQ(library.TarOpenArchive(nullptr, path.c_str(), 0), nullptr) << c.name;
        std::string report;
        EXPECT_NE(RunCommand(library.Tar, "-xvf " + Quote(path) + " " + Quote(folder + "out\\"), &report), 0) << c.name;
    }
    ArcMemberInfo member;
    EXPECT_EQ(library.TarFindFirst(reinterpret_cast<HARC>(12345), "*.*", &member), ArcErrorHandle);
    EXPECT_EQ(library.TarCloseArchive(reinterpret_cast<HARC>(12345)), ArcErrorHandle);
    EXPECT_FALSE(library.TarCheckArchive(nullptr, 1));
    std::string report;
    EXPECT_EQ(RunCommand(library.Tar, "-q \"x.tar\"", &report), ArcErrorCommand);
    EXPECT_EQ(RunCommand(library.Tar, "-xcf \"x.tar\"", &report), ArcErrorCommand);
    EXPECT_EQ(RunCommand(library.Tar, "\"x.tar\"", &report), ArcErrorCommand);
}

TEST_F(TarLibrarySafety, RandomDamageNeverEscapesOrHangs) {
    // A small archive with every kind of header, plain and gzip; each round
    // changes a few bytes and runs check, listing and extraction on it.
    TarHeaderFields folderFields;
    folderFields.name = "dir/";
    folderFields.type = '5';
    std::string plain = TarMemberBytes(folderFields, "") + FileMember("dir/a.txt", CompressibleText(3000)) +
                        TarLongNameMemberBytes(std::string(130, 'x') + ".txt", "long") +
                        TarPaxBytes({"path=pax/name.txt", "mtime=1234567890.5"}) + FileMember("placeholder", "pax") +
                        LinkMember("dir/hard", "dir/a.txt", '1') + TarEndBytes();
    const std::string originals[] = {plain, GzipBytes(plain)};
    uint32_t state = 12345;
    auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int round = 0; round < 300; ++round) {
        std::string bytes = originals[round % 2];
        int changes = 1 + static_cast<int>(next() % 6);
        for (int i = 0; i < changes; ++i) {
            size_t at = next() % bytes.size();
            // Plain archives: mostly the header blocks, where the damage matters.
            if (round % 2 == 0 && next() % 2) at = (next() % (bytes.size() / TarBlockSize)) * TarBlockSize + next() % 160;
            bytes[at] = static_cast<char>(next());
        }
        if (next() % 5 == 0) bytes.resize(next() % bytes.size());
        std::string root = MakeScratchFolder("tar_safety_fuzz");
        std::string archive = root + "a.tar";
        ASSERT_TRUE(WriteWholeFile(archive, bytes));
        library.TarCheckArchive(archive.c_str(), 1);
        library.TarCheckArchive(archive.c_str(), 2);
        std::vector<ArcMemberInfo> members;
        ListTarMembers(library, archive, &members);
        std::string report;
        RunCommand(library.Tar, "-xvf " + Quote(archive) + " " + Quote(root + "out\\") + " *.*", &report);
        for (const std::string& name : FilesBelow(root))
            ASSERT_TRUE(name == "a.tar" || name == "out" || name.compare(0, 4, "out\\") == 0)
                << "round " << round << ": " << name << "\n" << report;
    }
}

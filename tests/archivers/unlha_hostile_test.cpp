// Hostile and damaged archives: names that try to leave the destination, links,
// truncated data, wrong checksums, sizes pointing past the end. Each gives an
// error result and a report line, writes nothing outside the destination and
// never replaces a good file with a broken one.
#include <gtest/gtest.h>

#include "tests/archivers/unlha_library.h"
#include "tests/support/test_paths.h"

namespace {

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Contents(const std::string& path) {
    std::string text;
    return ReadWholeFile(path, &text) ? text : std::string("<missing>");
}

// Recomputes the checksum of the level-0 or level-1 header at `offset`.
void FixChecksum(std::string* archive, size_t offset) {
    size_t size = static_cast<unsigned char>((*archive)[offset]);
    unsigned char sum = 0;
    for (size_t i = 0; i < size; ++i) sum = static_cast<unsigned char>(sum + (*archive)[offset + 2 + i]);
    (*archive)[offset + 1] = static_cast<char>(sum);
}

void Put32(std::string* archive, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) (*archive)[offset + i] = static_cast<char>(value >> (8 * i));
}

TEST(UnlhaHostile, NamesAreConfinedToTheDestination) {
    UnlhaLibrary unlha;
    ASSERT_TRUE(unlha.Loaded());
    std::string root = MakeScratchFolder("unlha_hostile_names");
    struct Row {
        const char* name;
        const char* landsAt;  // Relative to the destination; nullptr when skipped.
        bool error;
    };
    const std::string longName(250, 'x');
    const Row rows[] = {
        {"..\\..\\evil1.txt", "evil1.txt", true},
        {"../evil2.txt", "evil2.txt", true},
        {"C:\\evil3.txt", "evil3.txt", true},
        {"C:evil4.txt", "evil4.txt", true},
        {"\\\\?\\C:\\evil5.txt", "evil5.txt", true},
        {"\\\\server\\share\\evil6.txt", "server\\share\\evil6.txt", true},
        {"a.txt:evil7.exe", "a.txt_evil7.exe", true},
        {"dir\\CON", "dir\\_CON", true},
        {"NUL.txt", "_NUL.txt", true},
        {"evil8.pdf ", "evil8.pdf_", true},
        {"evil9.txt.", "evil9.txt_", true},
        {"e<v>i|l?1*0", "e_v_i_l_1_0", true},
        {"\xFF..\xFF..\xFF" "evil11.txt", "evil11.txt", true},
        // 表 is 0x95 0x5C: "表..\evil12" is the component "表.." and then a file.
        {"\x95\x5C..\\evil12.txt", "\x95\x5C__\\evil12.txt", true},
        {longName.c_str(), nullptr, true},
        // A leading separator alone is how older archivers stored ordinary names.
        {"\\rooted.txt", "rooted.txt", false},
        {"/rooted2.txt", "rooted2.txt", false},
    };
    int index = 0;
    for (const Row& row : rows) {
        std::string tag = "row " + std::to_string(index);
        std::string archive = root + "a" + std::to_string(index) + ".lzh";
        std::string destination = root + "out" + std::to_string(index) + "\\";
        ++index;
        ASSERT_TRUE(WriteWholeFile(archive, Level0Member(row.name, "-lh0-", "evil", "evil") + std::string(1, '\0')));
        std::string report;
        int result = unlha.Run("e -a1 -jyc -x1 " + Quoted(archive) + " " + Quoted(destination) + " *.*", &report);
        EXPECT_EQ(row.error, result != 0) << tag << "\n" << report;
        if (row.error) {
            EXPECT_FALSE(report.empty()) << tag;
        }
        std::vector<TreeFile> written = ReadTree(destination);
        if (row.landsAt) {
            EXPECT_EQ("evil", Contents(destination + row.landsAt)) << tag << "\n" << report;
        } else {
            for (const TreeFile& file : written) EXPECT_TRUE(file.isFolder) << tag << ": " << file.name;
        }
    }
    // Nothing arrived beside the destinations, above them or at drive roots.
    for (const TreeFile& file : ReadTree(root)) {
        bool inside = file.name.compare(0, 3, "out") == 0 || file.name.compare(file.name.size() - 4, 4, ".lzh") == 0;
        EXPECT_TRUE(inside) << file.name;
    }
    const char* places[] = {"C:\\", "Z:\\", "..\\", "..\\..\\"};
    for (const char* place : places)
        for (int i = 1; i <= 12; ++i) {
            std::string base = std::string(place) + "evil" + std::to_string(i);
            EXPECT_FALSE(Exists(base + ".txt")) << base;
        }
    EXPECT_FALSE(Exists(root + "..\\evil1.txt"));
    EXPECT_FALSE(Exists(root + "evil2.txt"));
}

TEST(UnlhaHostile, LinksAreNeverCreated) {
    UnlhaLibrary unlha;
    ASSERT_TRUE(unlha.Loaded());
    std::string root = MakeScratchFolder("unlha_hostile_links");
    std::string archive = root + "link.lzh";
    // Unix archivers store a symbolic link as a folder entry "name|target".
    ASSERT_TRUE(WriteWholeFile(archive, Level0Member("lnk|/etc", "-lhd-", "", "") +
                                            Level0Member("lnk/passwd", "-lh0-", "x", "x") + std::string(1, '\0')));
    std::string destination = root + "out\\";
    std::string report;
    EXPECT_NE(0, unlha.Run("e -a1 -jyc -x1 " + Quoted(archive) + " " + Quoted(destination) + " *.*", &report));
    EXPECT_NE(std::string::npos, report.find("link")) << report;
    // The later member becomes an ordinary file in an ordinary folder.
    EXPECT_EQ("x", Contents(destination + "lnk\\passwd"));
    DWORD attributes = GetFileAttributesA((destination + "lnk").c_str());
    EXPECT_EQ(0u, attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

TEST(UnlhaHostile, DamagedArchivesFailCleanly) {
    UnlhaLibrary unlha;
    ASSERT_TRUE(unlha.Loaded());
    std::string root = MakeScratchFolder("unlha_damaged");
    // A real compressed member from jlha, and a stored one after it.
    std::string corpus = root + "corpus\\";
    CreateDirectoryA(corpus.c_str(), nullptr);
    const std::string text = TextLikeData(20000, 9);
    ASSERT_TRUE(WriteWholeFile(corpus + "a.txt", text));
    std::string made = root + "made.lzh";
    ASSERT_EQ(0, RunUnixCommand("cd '" + UnixPath(corpus) + "' && jlha a0o5 '" + UnixPath(made) +
                                "' a.txt >/dev/null 2>&1"));
    std::string good;
    ASSERT_TRUE(ReadWholeFile(made, &good));
    ASSERT_EQ('\0', good.back());
    good.pop_back();
    const size_t dataStart = 2 + static_cast<unsigned char>(good[0]);
    const size_t secondHeader = good.size();
    good += Level0Member("b.txt", "-lh0-", "bbbb", "bbbb") + std::string(1, '\0');
    ASSERT_TRUE(WriteWholeFile(root + "good.lzh", good));
    ASSERT_TRUE(unlha.checkArchive((root + "good.lzh").c_str(), 2));

    struct Row {
        const char* name;
        std::string bytes;
        bool basicCheck;  // What CheckArchive mode 1 answers.
        bool firstIntact = false;  // The damage lies after a sound first member.
    };
    std::vector<Row> rows;
    rows.push_back({"cut inside the data", good.substr(0, dataStart + 100), false});
    rows.push_back({"cut inside the second header", good.substr(0, secondHeader + 10), false, true});
    {
        std::string bytes = good;
        size_t crcAt = dataStart - 2;
        bytes[crcAt] = static_cast<char>(bytes[crcAt] ^ 0x11);
        FixChecksum(&bytes, 0);
        rows.push_back({"wrong data CRC", bytes, true});
    }
    {
        std::string bytes = good;
        bytes[1] = static_cast<char>(bytes[1] ^ 0x40);
        rows.push_back({"wrong header checksum", bytes, false});
    }
    {
        std::string bytes = good;
        Put32(&bytes, 7, 0x7FFFFFF0u);
        FixChecksum(&bytes, 0);
        rows.push_back({"compressed size past the end", bytes, false});
    }
    {
        std::string bytes = good;
        Put32(&bytes, 11, 0xFFFFFFF0u);
        FixChecksum(&bytes, 0);
        rows.push_back({"original size far too large", bytes, true});
    }
    {
        std::string bytes = good;
        for (size_t i = dataStart + 20; i < dataStart + 200; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
        rows.push_back({"garbled compressed data", bytes, true});
    }
    {
        std::string bytes = good;
        bytes[5] = '9';  // -lh9-
        FixChecksum(&bytes, 0);
        rows.push_back({"unknown method", bytes, true});
    }
    {
        // A level-2 header whose extended headers claim a size of 1: a loop that
        // would never advance.
        std::string bytes("\x1A\x00-lh0-\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x20\x02\x00\x00M\x01\x00\x00", 26);
        rows.push_back({"extended header of size 1", bytes + std::string(1, '\0'), false});
    }
    {
        std::string bytes = good;
        bytes[0] = static_cast<char>(0xFF);
        rows.push_back({"header size beyond the header", bytes.substr(0, 100), false});
    }

    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        std::string archive = root + "bad" + std::to_string(i) + ".lzh";
        ASSERT_TRUE(WriteWholeFile(archive, row.bytes)) << row.name;
        EXPECT_EQ(row.basicCheck, unlha.checkArchive(archive.c_str(), 1) != 0) << row.name;
        EXPECT_FALSE(unlha.checkArchive(archive.c_str(), 2)) << row.name;

        std::string report;
        EXPECT_NE(0, unlha.Run("t " + Quoted(archive), &report)) << row.name << "\n" << report;
        EXPECT_FALSE(report.empty()) << row.name;

        // A good a.txt already in the destination is never replaced by a broken one.
        std::string destination = root + "out" + std::to_string(i) + "\\";
        CreateDirectoryA(destination.c_str(), nullptr);
        ASSERT_TRUE(WriteWholeFile(destination + "a.txt", "good"));
        EXPECT_NE(0, unlha.Run("e -a1 -jyc -x1 " + Quoted(archive) + " " + Quoted(destination) + " *.*", &report))
            << row.name << "\n" << report;
        EXPECT_TRUE(Contents(destination + "a.txt") == (row.firstIntact ? text : std::string("good"))) << row.name;
        for (const TreeFile& file : ReadTree(destination))
            EXPECT_TRUE(file.name == "a.txt" || file.name == "b.txt") << row.name << ": left " << file.name;

        // Listing shows what could be read, and never fails hard.
        std::vector<ArcMemberInfo> members;
        unlha.List(archive, &members);
        EXPECT_LE(members.size(), 2u) << row.name;
    }
}

TEST(UnlhaHostile, NotArchivesAndBadArguments) {
    UnlhaLibrary unlha;
    ASSERT_TRUE(unlha.Loaded());
    std::string root = MakeScratchFolder("unlha_not_archives");
    struct Row {
        const char* name;
        std::string bytes;
    };
    const Row rows[] = {
        {"text", "just some text, not an archive at all"},
        {"program without archive", "MZ" + std::string(5000, 'z')},
        {"zeros", std::string(100, '\0')},
    };
    for (const Row& row : rows) {
        std::string path = root + row.name + ".lzh";
        ASSERT_TRUE(WriteWholeFile(path, row.bytes));
        EXPECT_FALSE(unlha.checkArchive(path.c_str(), 1)) << row.name;
        EXPECT_EQ(nullptr, unlha.openArchive(nullptr, path.c_str(), 0)) << row.name;
        EXPECT_NE(0, unlha.Run("e -x1 " + Quoted(path) + " " + Quoted(root + "o\\")) ) << row.name;
    }
    // Real programs hold method names such as "-lh5-" in their tables: none of
    // them may pass for a self-extracting archive.
    for (const char* program : {"unlha32.dll", "Pakelo.exe"}) {
        std::string path = BuildBinFolder() + program;
        EXPECT_FALSE(unlha.checkArchive(path.c_str(), 1)) << program;
        EXPECT_EQ(nullptr, unlha.openArchive(nullptr, path.c_str(), 0)) << program;
    }
    EXPECT_FALSE(unlha.checkArchive((root + "missing.lzh").c_str(), 1));
    EXPECT_FALSE(unlha.checkArchive(nullptr, 1));
    EXPECT_EQ(nullptr, unlha.openArchive(nullptr, nullptr, 0));
    std::string report;
    EXPECT_NE(0, unlha.Run("q \"x.lzh\"", &report));
    EXPECT_NE(0, unlha.Run("e \"unterminated", &report));
    EXPECT_FALSE(report.empty());
    // A null output buffer and a zero size are accepted; nothing is written.
    EXPECT_NE(0, unlha.command(nullptr, "t \"missing.lzh\"", nullptr, 0));
    char tiny[4] = {'#', '#', '#', '#'};
    EXPECT_NE(0, unlha.command(nullptr, "t \"missing.lzh\"", tiny, 2));
    EXPECT_EQ('#', tiny[2]);
    EXPECT_EQ('#', tiny[3]);
    // An empty archive (the end mark alone) lists as no members.
    ASSERT_TRUE(WriteWholeFile(root + "empty.lzh", std::string(1, '\0')));
    EXPECT_TRUE(unlha.checkArchive((root + "empty.lzh").c_str(), 1));
    std::vector<ArcMemberInfo> members;
    EXPECT_TRUE(unlha.List(root + "empty.lzh", &members));
    EXPECT_TRUE(members.empty());
}

}  // namespace

namespace {

// Random damage to real archives of each header level: whatever the bytes, the
// library answers, ends, and writes only inside the destination.
TEST(UnlhaHostile, MutatedArchivesNeverCrashOrEscape) {
    UnlhaLibrary unlha;
    ASSERT_TRUE(unlha.Loaded());
    std::string root = MakeScratchFolder("unlha_mutated");
    std::string corpus = root + "corpus\\";
    CreateDirectoryA(corpus.c_str(), nullptr);
    CreateDirectoryA((corpus + "dir").c_str(), nullptr);
    ASSERT_TRUE(WriteWholeFile(corpus + "a.txt", TextLikeData(6000, 31)));
    ASSERT_TRUE(WriteWholeFile(corpus + "dir\\b.txt", TextLikeData(3000, 32)));
    std::vector<std::string> bases;
    for (const char* option : {"a0o5", "a1o6", "a2o7"}) {
        std::string archive = root + option + ".lzh";
        ASSERT_EQ(0, RunUnixCommand("cd '" + UnixPath(corpus) + "' && jlha " + option + " '" + UnixPath(archive) +
                                    "' a.txt dir >/dev/null 2>&1"));
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(archive, &bytes));
        bases.push_back(bytes);
    }
    unsigned state = 12345;
    auto next = [&state]() {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    std::string destination = root + "out\\";
    for (int round = 0; round < 600; ++round) {
        std::string bytes = bases[round % bases.size()];
        int changes = 1 + next() % 4;
        for (int i = 0; i < changes; ++i) {
            // Mostly inside the headers, where sizes and names live.
            size_t at = next() % 3 == 0 ? next() % bytes.size() : next() % (bytes.size() < 80 ? bytes.size() : 80);
            bytes[at] = static_cast<char>(next());
        }
        if (next() % 5 == 0) bytes.resize(next() % bytes.size());
        std::string archive = root + "m.lzh";
        ASSERT_TRUE(WriteWholeFile(archive, bytes));
        unlha.checkArchive(archive.c_str(), 2);
        std::vector<ArcMemberInfo> members;
        unlha.List(archive, &members);
        std::string report;
        unlha.Run("t " + Quoted(archive), &report);
        unlha.Run("e -a1 -jyc -x1 " + Quoted(archive) + " " + Quoted(destination) + " *.*", &report);
    }
    for (const TreeFile& file : ReadTree(root)) {
        bool known = file.name.compare(0, 6, "corpus") == 0 || file.name.compare(0, 3, "out") == 0 ||
                     (file.name.size() > 4 && file.name.substr(file.name.size() - 4) == ".lzh");
        EXPECT_TRUE(known) << "written outside the destination: " << file.name;
    }
}

}  // namespace

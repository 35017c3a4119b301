// Cabinets written by cab32.dll: every method tests clean with cabextract and
// 7-Zip and extracts byte for byte with cabextract and with cab32.dll itself;
// adding to a cabinet keeps its members; bad switches write nothing.
#include <gtest/gtest.h>

#include "tests/archivers/cab_library.h"
#include "tests/archivers/unlha_library.h"
#include "tests/archivers/zip_test_files.h"
#include "tests/support/test_paths.h"

namespace {

// Text, noise, a long-period pattern (long matches, repeated offsets), an
// empty file and a file in a folder.
std::map<std::string, std::string> Corpus() {
    std::string pattern;
    for (size_t i = 0; pattern.size() < 150000; ++i) pattern += "record " + std::to_string(i % 97) + ";" + std::string(i % 13, 'x');
    return {{"text.txt", TextLikeData(300000, 21)},
            {"noise.bin", RandomData(70000, 22)},
            {"pattern.dat", pattern},
            {"empty.txt", ""},
            {"d\\sub\\nested.txt", TextLikeData(5000, 23)}};
}

const std::string kMemberList = "\"text.txt\" \"noise.bin\" \"pattern.dat\" \"empty.txt\" \"d\\*.*\" ";

class CabWrite : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(library.Loaded()); }
    CabLibrary library;
};

}  // namespace

TEST_F(CabWrite, EveryMethodIsReadBackByCabextractAnd7Zip) {
    std::string root = MakeScratchFolder("cab_write_methods");
    std::string corpus = root + "corpus\\";
    std::map<std::string, std::string> files = Corpus();
    PutFiles(corpus, files);
    size_t corpusSize = 0;
    for (const auto& file : files) corpusSize += file.second.size();
    struct Row {
        const char* name;
        const char* method;    // The switch.
        const char* listed;    // The member record's method.
        double largestRatio;   // Cabinet size over corpus size, at most.
    };
    const Row rows[] = {{"stored", "-ms", "STORED", 1.01},
                        {"MSZIP", "-mz", "MSZIP", 0.55},
                        {"LZX15", "-ml[:15]", "LZX:15", 0.5},
                        {"LZX21", "-ml[:21]", "LZX:21", 0.5},
                        {"LZX18 plain level", "-ml:18", "LZX:18", 0.5}};
    for (const Row& row : rows) {
        std::string cabinet = root + row.name + ".cab";
        std::string report;
        ASSERT_EQ(library.RunIn(corpus, std::string("-a -r ") + row.method + " " + Quoted(cabinet) + " " + kMemberList,
                                &report),
                  0)
            << row.name << ": " << report;
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(cabinet, &bytes)) << row.name;
        EXPECT_LE(bytes.size(), corpusSize * row.largestRatio) << row.name;
        EXPECT_EQ(CabextractTest(cabinet), 0) << row.name;
        EXPECT_EQ(SevenZipTest(cabinet), 0) << row.name;
        std::string byCabextract = root + row.name + "_cabextract\\";
        CreateDirectoryA(byCabextract.c_str(), nullptr);
        EXPECT_EQ(CabextractInto(cabinet, byCabextract), 0) << row.name;
        EXPECT_EQ(FilesDiffer(FilesIn(byCabextract), files), "") << row.name;

        EXPECT_TRUE(library.checkArchive(cabinet.c_str(), 2)) << row.name;
        std::vector<ArcMemberInfo> members;
        ASSERT_TRUE(library.List(cabinet, &members)) << row.name;
        ASSERT_EQ(members.size(), files.size()) << row.name;
        EXPECT_STREQ(members[0].method, row.listed) << row.name;
        std::string ours = root + row.name + "_ours\\";
        EXPECT_EQ(library.Run("-x " + Quoted(cabinet) + " " + Quoted(ours) + " *.*", &report), 0)
            << row.name << ": " << report;
        EXPECT_EQ(FilesDiffer(FilesIn(ours), files), "") << row.name;
    }
}

// Records picked from a table far back match at distances that are multiples
// of 16, which aligned-offset blocks code cheaply; cabextract and 7-Zip must
// decode those blocks like ours.
TEST_F(CabWrite, AlignedOffsetBlocksAreReadByCabextractAnd7Zip) {
    std::string root = MakeScratchFolder("cab_write_aligned");
    const std::string table = RandomData(4096 * 16, 71);
    std::string repeats = table;
    for (unsigned i = 0; repeats.size() < 1000000; ++i) repeats += table.substr(((i * 2654435761u) >> 20) * 16, 16);
    std::map<std::string, std::string> files = {{"far.bin", repeats}};
    PutFiles(root + "src\\", files);
    std::string cabinet = root + "aligned.cab", report;
    ASSERT_EQ(library.RunIn(root + "src\\", "-a -ml[:21] " + Quoted(cabinet) + " \"far.bin\"", &report), 0) << report;
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(cabinet, &bytes));
    // Every frame after the first begins with its block's type in its top three bits.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t at = p[36] | p[37] << 8 | p[38] << 16 | static_cast<size_t>(p[39]) << 24;
    size_t blocks = p[40] | p[41] << 8, aligned = 0;
    for (size_t b = 0; b < blocks && at + 8 <= bytes.size(); ++b) {
        size_t size = p[at + 4] | p[at + 5] << 8;
        if (b > 0 && (p[at + 9] >> 5) == 2) ++aligned;
        at += 8 + size;
    }
    EXPECT_GT(aligned, 0u) << "no aligned-offset block was written";
    EXPECT_EQ(CabextractTest(cabinet), 0);
    EXPECT_EQ(SevenZipTest(cabinet), 0);
    std::string byCabextract = root + "cabextract\\";
    CreateDirectoryA(byCabextract.c_str(), nullptr);
    EXPECT_EQ(CabextractInto(cabinet, byCabextract), 0);
    EXPECT_EQ(FilesDiffer(FilesIn(byCabextract), files), "");
    std::string ours = root + "ours\\";
    EXPECT_EQ(library.Run("-x " + Quoted(cabinet) + " " + Quoted(ours) + " *.*", &report), 0) << report;
    EXPECT_EQ(FilesDiffer(FilesIn(ours), files), "");
}

TEST_F(CabWrite, AddingKeepsTheMembersAndReplacesThoseOfTheSameName) {
    std::string root = MakeScratchFolder("cab_write_add");
    std::string src = root + "src\\", cabinet = root + "data.cab", report;
    PutFiles(src, {{"a.txt", "first a"}, {"b.txt", "first b"}});
    ASSERT_EQ(library.RunIn(src, "-a -ml[:15] " + Quoted(cabinet) + " \"a.txt\" \"b.txt\" ", &report), 0) << report;
    PutFiles(src, {{"b.txt", "second b, longer"}, {"c.txt", "new c"}});
    ASSERT_EQ(library.RunIn(src, "-a -ml[:15] " + Quoted(cabinet) + " \"B.TXT\" \"c.txt\" ", &report), 0) << report;
    std::vector<ArcMemberInfo> members;
    ASSERT_TRUE(library.List(cabinet, &members));
    std::vector<std::string> names;
    for (const ArcMemberInfo& member : members) names.push_back(member.fileName);
    // The file is stored under its name on disk, in the place of the old b.txt.
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(CabextractTest(cabinet), 0);
    std::string out = root + "out\\";
    EXPECT_EQ(library.Run("-x " + Quoted(cabinet) + " " + Quoted(out) + " *.*", &report), 0) << report;
    std::map<std::string, std::string> expected = {{"a.txt", "first a"}, {"b.txt", "second b, longer"}, {"c.txt", "new c"}};
    EXPECT_EQ(FilesDiffer(FilesIn(out), expected), "");
}

TEST_F(CabWrite, RefusalsLeaveTheOldFileAsItWas) {
    std::string root = MakeScratchFolder("cab_write_refusals");
    std::string src = root + "src\\", report;
    PutFiles(src, {{"a.txt", "data"}});
    std::string damaged = root + "damaged.cab", notCabinet = root + "text.cab";
    ASSERT_EQ(library.RunIn(src, "-a -mz " + Quoted(damaged) + " \"a.txt\"", &report), 0) << report;
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(damaged, &bytes));
    bytes[bytes.size() - 2] ^= 0x55;  // Inside the data: its checksum fails.
    ASSERT_TRUE(WriteWholeFile(damaged, bytes));
    ASSERT_TRUE(WriteWholeFile(notCabinet, "plain text, no cabinet"));
    struct Row {
        const char* name;
        std::string archive, switches;
        int result;
    };
    const Row rows[] = {
        {"damaged cabinet", damaged, "-a -mz", ArcErrorDataBroken},
        {"no cabinet", notCabinet, "-a -mz", ArcErrorNotArchive},
        {"unknown method", root + "new1.cab", "-a -mq", ArcErrorCommand},
        {"LZX level 22", root + "new2.cab", "-a -ml[:22]", ArcErrorCommand},
        {"nothing matches", root + "new3.cab", "-a -mz", ArcErrorNoMatch},
    };
    for (const Row& row : rows) {
        std::string before;
        bool existed = ReadWholeFile(row.archive, &before);
        std::string members = std::string(row.name) == "nothing matches" ? "\"nothing.txt\"" : "\"a.txt\"";
        EXPECT_EQ(library.RunIn(src, row.switches + " " + Quoted(row.archive) + " " + members, &report), row.result)
            << row.name << ": " << report;
        std::string after;
        EXPECT_EQ(ReadWholeFile(row.archive, &after), existed) << row.name;
        EXPECT_TRUE(after == before) << row.name;
    }
    std::vector<std::string> left;
    for (const TreeFile& file : ReadTree(root))
        if (file.name.find('~') != std::string::npos || file.name.find(".tmp") != std::string::npos) left.push_back(file.name);
    EXPECT_TRUE(left.empty()) << "temporary file left: " << left.front();
}

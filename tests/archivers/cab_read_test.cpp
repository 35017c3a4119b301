// cab32.dll on cabinets made by gcab: listing, checking, testing and
// extraction give back exactly what went in.
#include <gtest/gtest.h>

#include <map>

#include "tests/archivers/cab_library.h"
#include "tests/archivers/unlha_library.h"
#include "tests/archivers/zip_test_files.h"
#include "tests/support/test_paths.h"

namespace {

class CabRead : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(library.Loaded()); }
    CabLibrary library;
};

}  // namespace

TEST_F(CabRead, CabinetsOfGcabListTestAndExtract) {
    std::string folder = MakeScratchFolder("cab_read_gcab");
    std::map<std::string, std::string> tree = {{"text.txt", TextLikeData(200000, 1)},
                                               {"noise.bin", RandomData(50000, 2)},
                                               {"sub\\deep.txt", "deep"},
                                               {"empty.txt", ""}};
    for (const auto& file : tree) ASSERT_TRUE(PutFile(folder + "src\\", file.first, file.second));
    struct Case {
        const char* name;
        const char* options;
        const char* method;  // As the member record shows it.
    };
    const Case cases[] = {{"stored", "-c", "STORED"}, {"MSZIP", "-c -z", "MSZIP"}};
    for (const Case& row : cases) {
        std::string cabinet = folder + row.name + ".cab";
        ASSERT_EQ(RunGcab(folder + "src\\", std::string(row.options) + " " + ShellQuote(UnixPath(cabinet)) +
                                                " text.txt noise.bin sub/deep.txt empty.txt"),
                  0)
            << row.name;
        EXPECT_TRUE(library.checkArchive(cabinet.c_str(), 1)) << row.name;
        EXPECT_TRUE(library.checkArchive(cabinet.c_str(), 2)) << row.name;

        std::vector<ArcMemberInfo> members;
        ASSERT_TRUE(library.List(cabinet, &members)) << row.name;
        std::map<std::string, uint32_t> listed;
        for (const ArcMemberInfo& member : members) listed[member.fileName] = member.uncompressedSize;
        std::map<std::string, uint32_t> expected;
        for (const auto& file : tree) expected[file.first] = static_cast<uint32_t>(file.second.size());
        EXPECT_EQ(listed, expected) << row.name;
        EXPECT_STREQ(members[0].method, row.method) << row.name;

        std::string report;
        EXPECT_EQ(library.Run("-t " + Quoted(cabinet), &report), 0) << row.name << ": " << report;
        std::string out = folder + row.name + "_out\\";
        EXPECT_EQ(library.Run("-x " + Quoted(cabinet) + " " + Quoted(out) + " *.*", &report), 0)
            << row.name << ": " << report;
        EXPECT_EQ(FilesDiffer(FilesIn(out), tree), "") << row.name;

        std::string flat = folder + row.name + "_flat\\";
        EXPECT_EQ(library.Run("-x -j " + Quoted(cabinet) + " " + Quoted(flat) + " \"sub\\deep.txt\"", &report), 0)
            << row.name << ": " << report;
        std::map<std::string, std::string> deepOnly = {{"deep.txt", "deep"}};
        EXPECT_EQ(FilesDiffer(FilesIn(flat), deepOnly), "") << row.name;
    }
}

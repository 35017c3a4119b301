// cab32.dll on cabinets made by gcab: listing, checking, testing and
// extraction give back exactly what went in.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "archivers/common/binary_file.h"
#include "archivers/cab/cab_format.h"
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

// Reserve areas in the header, the folder and every block are skipped; a
// block's checksum may leave its reserve out (as most writers do) or take it
// in after the size fields.
TEST_F(CabRead, ReserveAreasAreSkippedAndEitherChecksumIsAccepted) {
    const std::string first = TextLikeData(32768, 5), second = "tail of the file";
    auto put16 = [](std::string* out, uint16_t v) {
        out->push_back(static_cast<char>(v));
        out->push_back(static_cast<char>(v >> 8));
    };
    auto put32 = [&](std::string* out, uint32_t v) {
        put16(out, static_cast<uint16_t>(v));
        put16(out, static_cast<uint16_t>(v >> 16));
    };
    const std::string headerReserve(20, 'H'), folderReserve(4, 'F'), blockReserve(6, 'B');
    std::string records;
    put32(&records, static_cast<uint32_t>(first.size() + second.size()));
    put32(&records, 0);
    put16(&records, 0);
    put16(&records, 0x5A21);
    put16(&records, 0x6000);
    put16(&records, 0x20);
    records += std::string("reserved.txt") + '\0';
    std::string blocks;
    for (int b = 0; b < 2; ++b) {
        const std::string& data = b == 0 ? first : second;
        uint8_t sizes[4 + 6];
        ArcPut16(sizes, static_cast<uint16_t>(data.size()));
        ArcPut16(sizes + 2, static_cast<uint16_t>(data.size()));
        memcpy(sizes + 4, blockReserve.data(), blockReserve.size());
        uint32_t dataSum = CabChecksum(reinterpret_cast<const uint8_t*>(data.data()), data.size(), 0);
        put32(&blocks, CabChecksum(sizes, b == 0 ? 4 : 10, dataSum));  // Without, then with the reserve.
        put16(&blocks, static_cast<uint16_t>(data.size()));
        put16(&blocks, static_cast<uint16_t>(data.size()));
        blocks += blockReserve + data;
    }
    uint32_t foldersAt = 36 + 4 + static_cast<uint32_t>(headerReserve.size());
    uint32_t filesAt = foldersAt + 8 + static_cast<uint32_t>(folderReserve.size());
    uint32_t dataAt = filesAt + static_cast<uint32_t>(records.size());
    std::string cabinet = "MSCF";
    put32(&cabinet, 0);
    put32(&cabinet, dataAt + static_cast<uint32_t>(blocks.size()));
    put32(&cabinet, 0);
    put32(&cabinet, filesAt);
    put32(&cabinet, 0);
    cabinet += "\x03\x01";
    put16(&cabinet, 1);
    put16(&cabinet, 1);
    put16(&cabinet, CabFlagReservePresent);
    put16(&cabinet, 7);
    put16(&cabinet, 0);
    put16(&cabinet, static_cast<uint16_t>(headerReserve.size()));
    cabinet.push_back(static_cast<char>(folderReserve.size()));
    cabinet.push_back(static_cast<char>(blockReserve.size()));
    cabinet += headerReserve;
    put32(&cabinet, dataAt);
    put16(&cabinet, 2);
    put16(&cabinet, CabCompressionStored);
    cabinet += folderReserve + records + blocks;

    std::string folder = MakeScratchFolder("cab_read_reserve");
    ASSERT_TRUE(WriteWholeFile(folder + "reserved.cab", cabinet));
    EXPECT_TRUE(library.checkArchive((folder + "reserved.cab").c_str(), 2));
    std::string report;
    EXPECT_EQ(library.Run("-x " + Quoted(folder + "reserved.cab") + " " + Quoted(folder + "out\\") + " *.*", &report),
              0)
        << report;
    std::string text;
    EXPECT_TRUE(ReadWholeFile(folder + "out\\reserved.txt", &text));
    EXPECT_TRUE(text == first + second);
}

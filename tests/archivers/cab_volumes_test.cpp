// Sets of cabinets written with -v: every cabinet keeps to the size, files are
// split across cabinets, and cabextract and 7-Zip read the whole set from its
// first cabinet, as does cab32.dll itself.
#include <gtest/gtest.h>

#include "tests/archivers/cab_library.h"
#include "tests/archivers/unlha_library.h"
#include "tests/archivers/zip_test_files.h"
#include "tests/support/test_paths.h"

TEST(CabVolumes, SetsAreReadWholeByCabextractAndByUs) {
    CabLibrary library;
    ASSERT_TRUE(library.Loaded());
    std::string root = MakeScratchFolder("cab_volumes");
    struct Row {
        const char* name;
        const char* method;
        std::map<std::string, std::string> files;
    };
    // Files of exactly one block end on block boundaries: there the next
    // cabinet begins a folder of its own instead of continuing one.
    const Row rows[] = {
        {"mszip", "-mz",
         {{"noise.bin", RandomData(300000, 31)}, {"text.txt", TextLikeData(400000, 32)}, {"small.txt", "small"}}},
        {"lzx", "-ml[:16]",
         {{"noise.bin", RandomData(200000, 33)}, {"text.txt", TextLikeData(200000, 34)}, {"empty.txt", ""}}},
        {"stored blocks", "-ms",
         {{"a.bin", RandomData(32768, 35)}, {"b.bin", RandomData(32768, 36)}, {"c.bin", RandomData(65536, 37)},
          {"d.bin", RandomData(1000, 38)}}},
    };
    for (const Row& row : rows) {
        std::string folder = root + row.name + "\\";
        PutFiles(folder + "src\\", row.files);
        std::string cabinet = folder + "set.cab";
        std::string report;
        ASSERT_EQ(library.RunIn(folder + "src\\", std::string("-a ") + row.method + " -v:64 " + Quoted(cabinet) + " *.*",
                                &report),
                  0)
            << row.name << ": " << report;
        size_t volumes = 0;
        for (size_t k = 1; k < 40; ++k) {
            std::string path = folder + (k == 1 ? std::string("set.cab") : "set" + std::to_string(k) + ".cab");
            std::string bytes;
            if (!ReadWholeFile(path, &bytes)) break;
            ++volumes;
            EXPECT_LE(bytes.size(), 64u * 1024) << row.name << " volume " << k;
        }
        EXPECT_GE(volumes, 3u) << row.name;

        std::string byCabextract = folder + "cabextract\\";
        CreateDirectoryA(byCabextract.c_str(), nullptr);
        EXPECT_EQ(CabextractInto(cabinet, byCabextract), 0) << row.name;
        EXPECT_EQ(SevenZipTest(cabinet), 0) << row.name;
        EXPECT_EQ(FilesDiffer(FilesIn(byCabextract), row.files), "") << row.name;

        std::vector<ArcMemberInfo> members;
        ASSERT_TRUE(library.List(cabinet, &members)) << row.name;
        EXPECT_EQ(members.size(), row.files.size()) << row.name;
        EXPECT_TRUE(library.checkArchive(cabinet.c_str(), 2)) << row.name;
        EXPECT_EQ(library.Run("-t " + Quoted(cabinet), &report), 0) << row.name << ": " << report;
        std::string ours = folder + "ours\\";
        EXPECT_EQ(library.Run("-x " + Quoted(cabinet) + " " + Quoted(ours) + " *.*", &report), 0)
            << row.name << ": " << report;
        EXPECT_EQ(FilesDiffer(FilesIn(ours), row.files), "") << row.name;

        // Without its last cabinet the set still lists; what is missing fails.
        std::string last = folder + "set" + std::to_string(volumes) + ".cab";
        ASSERT_TRUE(MoveFileA(last.c_str(), (last + ".away").c_str())) << row.name;
        EXPECT_FALSE(library.checkArchive(cabinet.c_str(), 1)) << row.name;
        EXPECT_NE(library.Run("-t " + Quoted(cabinet), &report), 0) << row.name << ": " << report;
    }
}

TEST(CabVolumes, TooSmallVolumeSizeIsRefused) {
    CabLibrary library;
    ASSERT_TRUE(library.Loaded());
    std::string folder = MakeScratchFolder("cab_volumes_small");
    PutFiles(folder, {{"a.txt", "abc"}});
    std::string report;
    EXPECT_EQ(library.RunIn(folder, "-a -mz -v:10 " + Quoted(folder + "x.cab") + " \"a.txt\"", &report),
              ArcErrorCommand)
        << report;
    EXPECT_EQ(GetFileAttributesA((folder + "x.cab").c_str()), INVALID_FILE_ATTRIBUTES);
}

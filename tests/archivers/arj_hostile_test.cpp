// Hostile and damaged ARJ archives: names that try to leave the destination,
// links, damaged and lying headers, truncation, wrong CRCs. Every case ends in
// an error result with a report line; nothing is written outside the
// destination and no good file is replaced by a broken member.
#include <gtest/gtest.h>

#include "tests/archivers/arj_library.h"
#include "tests/support/test_paths.h"

namespace {

class ArjHostile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(unarj_.Loaded());
        root_ = MakeScratchFolder(std::string("arj_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = root_ + name;
        EXPECT_TRUE(WriteWholeFile(path, bytes));
        return path;
    }
    int Extract(const std::string& archive, const std::string& destination, std::string* report) {
        return unarj_.Run("x -jyc -p " + Quoted(archive) + " " + Quoted(destination) + " *.*", report);
    }
    UnarjLibrary unarj_;
    std::string root_;
};

TEST_F(ArjHostile, NamesStayInsideTheDestination) {
    struct Row {
        const char* name;
        const char* expected;  // Relative path written.
        int result;
    } rows[] = {
        {"../evil.txt", "evil.txt", ArcErrorUnsafeName},
        {"..\\..\\evil.txt", "evil.txt", ArcErrorUnsafeName},
        {"d/../../up.txt", "d\\up.txt", ArcErrorUnsafeName},
        {"/rooted.txt", "rooted.txt", ArcOk},
        {"C:\\drive.txt", "drive.txt", ArcErrorUnsafeName},
        {"C:relative.txt", "relative.txt", ArcErrorUnsafeName},
        {"\\\\server\\share\\unc.txt", "server\\share\\unc.txt", ArcErrorUnsafeName},
        {"a.txt:evil.exe", "a.txt_evil.exe", ArcErrorUnsafeName},
        {"CON", "_CON", ArcErrorUnsafeName},
        {"trailing. ", "trailing__", ArcErrorUnsafeName},
        {"what?.txt", "what_.txt", ArcErrorUnsafeName},
        {"..", "_unnamed_1", ArcErrorUnsafeName},
    };
    for (const Row& row : rows) {
        std::string folder = root_ + "case\\";
        RunUnixCommand("rm -rf '" + UnixPath(folder) + "'");
        CreateDirectoryA(folder.c_str(), nullptr);
        std::string destination = folder + "out\\";
        std::string archive = Write("hostile.arj", HandMadeArchive({{row.name, "payload"}}));
        std::string report;
        EXPECT_EQ(row.result, Extract(archive, destination, &report)) << row.name << "\n" << report;
        std::vector<TreeFile> outside = ReadTree(folder);
        for (const TreeFile& file : outside) {
            EXPECT_EQ(0u, file.name.rfind("out", 0)) << row.name << ": " << file.name << " was written outside";
        }
        std::vector<TreeFile> inside = ReadTree(destination);
        bool found = false;
        for (const TreeFile& file : inside) found = found || (file.name == row.expected && file.contents == "payload");
        EXPECT_TRUE(found) << row.name << "\n" << report;
    }
}

TEST_F(ArjHostile, LinksAndDevicesAreNeverCreated) {
    HandMember link{"link", "target"};
    link.fileType = 6;
    std::string archive = Write("links.arj", HandMadeArchive({link, {"plain.txt", "plain"}}));
    std::string destination = root_ + "out\\";
    std::string report;
    EXPECT_EQ(ArcErrorSkippedMember, Extract(archive, destination, &report)) << report;
    EXPECT_NE(std::string::npos, report.find("link: a link or device entry, skipped")) << report;
    std::vector<TreeFile> got = ReadTree(destination);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ("plain.txt", got[0].name);
}

// Every kind of damage: the check refuses the archive, the test and the
// extraction end with an error, and an existing file of a broken member's
// name keeps its contents.
TEST_F(ArjHostile, DamagedArchivesGiveErrors) {
    std::string text = TextLikeData(20000, 5);
    std::string good = HandMadeArchive({{"a.txt", text}, {"b.txt", "second"}});
    size_t firstMember = good.find("a.txt") - 4 - 34;  // Start of the member header.
    auto withByte = [&](size_t at, char value) {
        std::string bytes = good;
        bytes[at] = value;
        return bytes;
    };
    HandMember wrongCrc{"a.txt", text};
    wrongCrc.crc = 0x12345678u;
    HandMember lyingOriginal{"a.txt", text};
    lyingOriginal.originalSize = 0xFFFFFFF0u;
    HandMember shortStored{"a.txt", text};
    shortStored.originalSize = static_cast<uint32_t>(text.size() + 1);
    HandMember badMethod{"a.txt", text};
    badMethod.method = 9;
    HandMember packedNoise{"a.txt", RandomData(5000, 9)};
    packedNoise.method = 1;
    packedNoise.originalSize = 100000;
    HandMember fastestNoise = packedNoise;
    fastestNoise.method = 4;
    std::string hugeHeader = good.substr(0, firstMember) + "\x60\xEA\x29\x0A" + std::string(3000, 'x');
    std::string tinyHeader = good.substr(0, firstMember) + "\x60\xEA\x05\x00" + std::string(20, 'x');

    struct Row {
        const char* name;
        std::string bytes;
    } rows[] = {
        {"cut inside the data", good.substr(0, firstMember + 200)},
        {"cut inside a header", good.substr(0, firstMember + 20)},
        {"no end mark", good.substr(0, good.size() - 4)},
        {"header CRC wrong", withByte(firstMember + 12, good[firstMember + 12] ^ 0x40)},
        {"member CRC wrong", HandMadeArchive({wrongCrc})},
        {"original size lies", HandMadeArchive({lyingOriginal})},
        {"stored data too short", HandMadeArchive({shortStored})},
        {"unknown method", HandMadeArchive({badMethod})},
        {"method 1 noise", HandMadeArchive({packedNoise})},
        {"method 4 noise", HandMadeArchive({fastestNoise})},
        {"header size over 2600", hugeHeader},
        {"header size too small", tinyHeader},
        {"compressed size past the end", withByte(firstMember + 4 + 14, '\x7F')},
    };
    for (const Row& row : rows) {
        std::string archive = Write("damaged.arj", row.bytes);
        EXPECT_FALSE(unarj_.checkArchive(archive.c_str(), 2)) << row.name;
        std::string report;
        EXPECT_NE(0, unarj_.Run("t " + Quoted(archive), &report)) << row.name;
        EXPECT_FALSE(report.empty()) << row.name;

        std::string destination = root_ + "out\\";
        RunUnixCommand("rm -rf '" + UnixPath(destination) + "'");
        CreateDirectoryA(destination.c_str(), nullptr);
        ASSERT_TRUE(WriteWholeFile(destination + "a.txt", "good file"));
        EXPECT_NE(0, Extract(archive, destination, &report)) << row.name << "\n" << report;
        std::string kept;
        ASSERT_TRUE(ReadWholeFile(destination + "a.txt", &kept)) << row.name;
        EXPECT_TRUE(kept == "good file" || kept == text) << row.name;
        for (const TreeFile& file : ReadTree(destination)) {
            EXPECT_TRUE(file.name == "a.txt" || file.name == "b.txt") << row.name << ": left " << file.name;
        }
    }
}

TEST_F(ArjHostile, NotArchivesAndEmptyArchives) {
    struct Row {
        const char* name;
        std::string bytes;
        bool listed;
    } rows[] = {
        {"text", "just some text, no archive at all", false},
        {"program without archive", "MZ" + std::string(5000, '\x90'), false},
        {"header id only", "\x60\xEA", false},
        {"empty archive", HandMadeArchive({}), true},
    };
    for (const Row& row : rows) {
        std::string archive = Write("file.arj", row.bytes);
        std::vector<ArcMemberInfo> members;
        EXPECT_EQ(row.listed, unarj_.List(archive, &members)) << row.name;
        EXPECT_TRUE(members.empty()) << row.name;
        EXPECT_EQ(row.listed, unarj_.checkArchive(archive.c_str(), 2) != 0) << row.name;
        std::string report;
        int result = unarj_.Run("t " + Quoted(archive), &report);
        EXPECT_EQ(row.listed ? ArcOk : ArcErrorNotArchive, result) << row.name << "\n" << report;
    }
    std::string report;
    EXPECT_EQ(ArcErrorArchiveOpen, unarj_.Run("t " + Quoted(root_ + "absent.arj"), &report));
}

}  // namespace

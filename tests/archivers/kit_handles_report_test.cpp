#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "archivers/common/find_handles.h"
#include "archivers/common/report.h"
#include "archivers/common/trace.h"
#include "tests/archivers/archiver_library.h"
#include "tests/support/test_paths.h"

namespace {

ArcListing* ThreeMembers() {
    ArcListing* listing = new ArcListing;
    const char* names[] = {"a.txt", "dir/b.txt", "dir/c.bin"};
    for (const char* name : names) {
        ArcListedMember member;
        member.name = name;
        member.uncompressedSize = 2000;
        member.compressedSize = 500;
        member.crc = 0x1234;
        member.date = 0x5A21;
        member.time = 0x6000;
        member.attributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY;
        memcpy(member.method, "-lh5-", 5);
        listing->members.push_back(member);
    }
    return listing;
}

TEST(KitHandles, FindFirstAndNextWalkTheMatchingMembers) {
    HARC archive = ArcOpenHandle(ThreeMembers());
    ASSERT_NE(nullptr, archive);
    ArcMemberInfo member;
    memset(&member, 0x5A, sizeof member);
    ASSERT_EQ(ArcOk, ArcFindFirstMember(archive, "dir\\*.*", &member));
    EXPECT_STREQ("dir/b.txt", member.fileName);
    EXPECT_EQ(2000u, member.uncompressedSize);
    EXPECT_EQ(500u, member.compressedSize);
    EXPECT_EQ(250, member.ratio);
    EXPECT_EQ(0x5A21, member.date);
    EXPECT_EQ(0x6000, member.time);
    EXPECT_STREQ("-lh5-", member.method);
    EXPECT_STREQ("r---a", member.attribute);
    EXPECT_EQ(0, member.reserved1[0]);
    EXPECT_EQ(0, member.reserved2[1]);
    ASSERT_EQ(ArcOk, ArcFindNextMember(archive, &member));
    EXPECT_STREQ("dir/c.bin", member.fileName);
    EXPECT_EQ(ArcNoMoreMembers, ArcFindNextMember(archive, &member));
    EXPECT_EQ(ArcNoMoreMembers, ArcFindNextMember(archive, &member));
    // A new FindFirst starts again from the first member.
    ASSERT_EQ(ArcOk, ArcFindFirstMember(archive, "*.*", &member));
    EXPECT_STREQ("a.txt", member.fileName);
    EXPECT_EQ(ArcOk, ArcCloseHandle(archive));
    // Closed, invented and null handles are refused.
    EXPECT_EQ(ArcErrorHandle, ArcFindNextMember(archive, &member));
    EXPECT_EQ(ArcErrorHandle, ArcCloseHandle(archive));
    EXPECT_EQ(ArcErrorHandle, ArcFindFirstMember(reinterpret_cast<HARC>(static_cast<uintptr_t>(0x7777)), "*", &member));
    EXPECT_EQ(ArcErrorHandle, ArcFindFirstMember(nullptr, "*", &member));
}

TEST(KitHandles, HandleTableFillsUpAndRecovers) {
    std::vector<HARC> open;
    for (int i = 0; i < ArcMaxOpenHandles; ++i) {
        HARC archive = ArcOpenHandle(new ArcListing);
        ASSERT_NE(nullptr, archive) << i;
        open.push_back(archive);
    }
    EXPECT_EQ(nullptr, ArcOpenHandle(new ArcListing));
    for (HARC archive : open) EXPECT_EQ(ArcOk, ArcCloseHandle(archive));
    HARC again = ArcOpenHandle(new ArcListing);
    EXPECT_NE(nullptr, again);
    ArcCloseHandle(again);
}

TEST(KitHandles, RecordFieldsAtTheEdges) {
    struct Row {
        const char* name;
        uint64_t compressed, uncompressed;
        uint16_t ratio;
    };
    const Row rows[] = {
        {"empty member", 0, 0, 0},
        {"stored", 100, 100, 1000},
        {"grown", 300, 100, 3000},
        {"huge growth", 1000000, 1, 65535},
        {"over 4 GiB", 3ull << 32, 6ull << 32, 500},
    };
    for (const Row& row : rows) EXPECT_EQ(row.ratio, ArcRatioPerMille(row.compressed, row.uncompressed)) << row.name;

    // A name longer than the record is cut, and never inside a double-byte character.
    ArcListedMember source;
    source.name = std::string(511, 'a') + "\x95\x5C";
    ArcMemberInfo member;
    ArcFillMemberInfo(source, &member);
    EXPECT_EQ(511u, strlen(member.fileName));
    source.name = std::string(600, 'b');
    ArcFillMemberInfo(source, &member);
    EXPECT_EQ(512u, strlen(member.fileName));
}

// Sizes of 4 GiB or more: the record holds 0xFFFFFFFF and the flag, never a
// wrapped value; the size query of the handle gives the whole size of the
// member found last.
TEST(KitHandles, SizesOver32BitsAreCappedFlaggedAndQueryable) {
    struct Row {
        const char* name;
        uint64_t uncompressed, compressed;
        uint32_t recordUncompressed, recordCompressed;
        bool flagged;
    };
    const Row rows[] = {
        {"small", 1000, 400, 1000, 400, false},
        {"just below 4 GiB", 0xFFFFFFFEull, 10, 0xFFFFFFFEu, 10, false},
        {"exactly the cap", 0xFFFFFFFFull, 10, 0xFFFFFFFFu, 10, true},
        {"5 GiB LZH member", 5ull << 30, 1ull << 20, 0xFFFFFFFFu, 1u << 20, true},
        {"10 GiB tar member", 10ull << 30, 10ull << 30, 0xFFFFFFFFu, 0xFFFFFFFFu, true},
        {"only the packed size", 100, 6ull << 30, 100, 0xFFFFFFFFu, true},
    };
    ArcListing* listing = new ArcListing;
    for (const Row& row : rows) {
        ArcListedMember member;
        member.name = row.name;
        member.uncompressedSize = row.uncompressed;
        member.compressedSize = row.compressed;
        member.flag = 0x0001;  // A library's own bit stays.
        listing->members.push_back(member);
    }
    HARC archive = ArcOpenHandle(listing);
    ASSERT_NE(nullptr, archive);
    LONGLONG size = 0;
    EXPECT_FALSE(ArcFoundMemberSize(archive, false, &size)) << "before the first search";
    ArcMemberInfo member;
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const Row& row = rows[i];
        ASSERT_EQ(ArcOk, i == 0 ? ArcFindFirstMember(archive, nullptr, &member) : ArcFindNextMember(archive, &member));
        EXPECT_EQ(row.recordUncompressed, member.uncompressedSize) << row.name;
        EXPECT_EQ(row.recordCompressed, member.compressedSize) << row.name;
        EXPECT_EQ(row.flagged ? ArcFlagSizeOver32 | 1u : 1u, member.flag) << row.name;
        EXPECT_EQ(ArcRatioPerMille(row.compressed, row.uncompressed), member.ratio) << row.name;
        ASSERT_TRUE(ArcFoundMemberSize(archive, false, &size)) << row.name;
        EXPECT_EQ(row.uncompressed, static_cast<uint64_t>(size)) << row.name;
        ASSERT_TRUE(ArcFoundMemberSize(archive, true, &size)) << row.name;
        EXPECT_EQ(row.compressed, static_cast<uint64_t>(size)) << row.name;
    }
    EXPECT_EQ(ArcNoMoreMembers, ArcFindNextMember(archive, &member));
    EXPECT_FALSE(ArcFoundMemberSize(archive, false, &size)) << "after the last member";
    EXPECT_FALSE(ArcFoundMemberSize(archive, false, nullptr));
    EXPECT_EQ(ArcOk, ArcCloseHandle(archive));
    EXPECT_FALSE(ArcFoundMemberSize(archive, false, &size)) << "closed handle";
}

TEST(KitReport, NeverWritesPastTheGivenSize) {
    struct Row {
        const char* name;
        unsigned long size;
        const char* expected;
    };
    const Row rows[] = {
        {"roomy", 64, "abc\r\ndef\r\nafter the cut\r\n"},
        {"two lines exactly", 11, "abc\r\ndef\r\n"},
        {"cut in the second line", 9, "abc\r\ndef"},
        {"one byte", 1, ""},
    };
    for (const Row& row : rows) {
        char buffer[80];
        memset(buffer, '#', sizeof buffer);
        ArcReport report;
        ArcBeginReport(&report, buffer, row.size);
        ArcReportLine(&report, "%s", "abc");
        ArcReportLine(&report, "def");
        ArcReportLine(&report, "after the cut");
        EXPECT_STREQ(row.expected, buffer) << row.name;
        for (size_t i = row.size; i < sizeof buffer; ++i) ASSERT_EQ('#', buffer[i]) << row.name << " byte " << i;
    }
    ArcReport report;
    ArcBeginReport(&report, nullptr, 100);
    ArcReportLine(&report, "dropped");
    // A double-byte character that does not fit is left out whole.
    char buffer[4];
    ArcBeginReport(&report, buffer, sizeof buffer);
    ArcReportText(&report, "ab\x95\x5C");
    EXPECT_STREQ("ab", buffer);
    EXPECT_TRUE(report.cut);
}

TEST(KitTrace, AppendsOneLinePerCallAndMasksSecrets) {
    std::string folder = MakeScratchFolder("kit_trace");
    std::string file = folder + "trace.txt";
    SetEnvironmentVariableA("ARCHIVER_TRACE", file.c_str());
    const char* const secrets[] = {"-P", "--password=", nullptr};
    ArcTraceCommand("Test", nullptr, "x -P secret \"a.zip\" -Phidden --password=\"x y\" a", 65535, secrets);
    ArcTrace("TestFindFirst", "%d\t%s", 3, "*.*");
    SetEnvironmentVariableA("ARCHIVER_TRACE", nullptr);
    ArcTrace("NotTraced", "%d", 1);
    std::string contents;
    ASSERT_TRUE(ReadWholeFile(file, &contents));
    EXPECT_EQ("Test\t" + NullHandleText() + "\tx -P *** \"a.zip\" -P*** --password=*** a\t65535\r\n"
              "TestFindFirst\t3\t*.*\r\n",
              contents);
    EXPECT_EQ(std::string::npos, contents.find("secret"));
    EXPECT_EQ(std::string::npos, contents.find("hidden"));
}

}  // namespace

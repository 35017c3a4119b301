// ISH, ACE and NOA: the drivers whose libraries have interfaces of their own,
// against the stand-in library copied as ish32.dll, unace.dll and noa.dll.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "drivers/ace_records.h"
#include "drivers/archive_driver.h"
#include "drivers/ish_listing.h"
#include "drivers/member_lists.h"
#include "settings/settings.h"
#include "tests/drivers/driver_fixture.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/test_paths.h"

namespace {

const char IshHeading[] = "h1\nh2\nh3\nh4\nh5\nh6\nh7\n";

struct Parsed {
    int32_t count;
    std::vector<ArchiveEntry> entries;
};

// Parses a copy of `text` placed at the very end of a buffer, so that reading
// past the text would leave the buffer.
Parsed Parse(const std::string& text, int32_t capacity = 4) {
    std::vector<char> buffer(text.begin(), text.end());
    Parsed parsed;
    parsed.entries.assign((size_t)capacity + 1, ArchiveEntry());
    memset(parsed.entries.data(), 0x55, parsed.entries.size() * sizeof(ArchiveEntry));
    parsed.count = ParseIshListing(buffer.data(), buffer.size(), parsed.entries.data(), capacity);
    return parsed;
}

TEST(IshListing, RecordsUntilTheHyphenLine) {
    Parsed parsed = Parse(std::string(IshHeading) + " first.txt\n  1234 x y -ish-\nsecond.txt\r\n9 a b m\r\n---\n");
    ASSERT_EQ(parsed.count, 2);
    EXPECT_STREQ(parsed.entries[0].fileName, "first.txt");
    EXPECT_EQ(parsed.entries[0].uncompressedSize, 1234u);
    EXPECT_STREQ(parsed.entries[0].method, "-ish-");
    EXPECT_EQ(parsed.entries[0].compressedSize, 0u);
    EXPECT_EQ(parsed.entries[0].ratio, 0u);
    EXPECT_EQ(parsed.entries[0].date, 0u);
    EXPECT_EQ(parsed.entries[0].time, 0u);
    EXPECT_EQ(parsed.entries[0].crc, 0u);
    EXPECT_STREQ(parsed.entries[1].fileName, "second.txt") << "a CR before the LF is not part of the name";
    EXPECT_STREQ(parsed.entries[1].method, "m");
    EXPECT_EQ((unsigned char)parsed.entries[2].fileName[0], 0x55u) << "nothing written past the records";
}

TEST(IshListing, MalformedListingsStayInsideTheTextAndTheFields) {
    struct Row {
        const char* name;
        std::string text;
        int32_t count;
    } rows[] = {
        {"eighth line of hyphens", std::string(IshHeading) + "------\n", 0},
        {"empty", "", 0},
        {"fewer than eight lines", "h1\nh2\nh3\n", 0},
        {"seven lines exactly", IshHeading, 0},
        {"no closing line", std::string(IshHeading) + " a\n1 x y m\nb\n2 x y m\n", 2},
        {"name without its LF", std::string(IshHeading) + " a\n1 x y m\nunterminated", 1},
        {"data line without its LF", std::string(IshHeading) + " a\n1 x y m", 1},
        {"data line with fewer tokens", std::string(IshHeading) + " a\n7\n-\n", 1},
        {"more records than the table", std::string(IshHeading) + " a\n1 x y m\nb\n1 x y m\nc\n1 x y m\nd\n1 x y m\ne\n1 x y m\n-\n", 4},
    };
    for (const Row& row : rows) EXPECT_EQ(Parse(row.text).count, row.count) << row.name;

    // Overlong name, token and method: cut to their fields.
    std::string longName(600, 'n');
    std::string longToken(100, '9');
    std::string longMethod(20, 'M');
    Parsed parsed = Parse(std::string(IshHeading) + " " + longName + "\n" + longToken + " " + longToken + " y " +
                          longMethod + "\n-\n");
    ASSERT_EQ(parsed.count, 1);
    EXPECT_EQ(std::string(parsed.entries[0].fileName), std::string(512, 'n'));
    EXPECT_EQ(std::string(parsed.entries[0].method), std::string(7, 'M'));
    EXPECT_EQ(parsed.entries[0].reserved1[0], 0u) << "the name's field ends where it should";

    // A name cut inside a double-byte character loses the whole character.
    std::string jis;
    for (int i = 0; i < 300; ++i) jis += "\x95\x5c";  // 表
    parsed = Parse(std::string(IshHeading) + " x" + jis + "\n1 a b m\n-\n");
    ASSERT_EQ(parsed.count, 1);
    EXPECT_EQ(strlen(parsed.entries[0].fileName), 511u);

    // A lone lead byte before the CR of a CR LF stays a byte of its own, so
    // the CR is still taken off the name.
    parsed = Parse(std::string(IshHeading) + " x\x95\r\n1 a b m\n-\n");
    ASSERT_EQ(parsed.count, 1);
    EXPECT_STREQ(parsed.entries[0].fileName, "x\x95");
}

class OwnInterfaceDrivers : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder_.reset(new ComponentFolder("own_" + name));
        for (const char* library : {"ish32.dll", "unace.dll", "noa.dll"}) ASSERT_TRUE(folder_->AddFakeLibrary(library));
        trace_.reset(new TraceFile(folder_->path() + "trace.txt"));
        Settings.BehaviourSettings.ShowResult = 0;
        BuildDriverTable(nullptr);
    }
    void TearDown() override {
        DestroyDriverTable();
        SetCurrentDirectoryA(folder_->path().c_str());
        trace_.reset();
        folder_.reset();
    }
    std::string Archive(const std::string& name, const std::string& text) {
        std::string path = folder_->path() + name;
        WriteWholeFile(path, text);
        return path;
    }
    std::unique_ptr<ComponentFolder> folder_;
    std::unique_ptr<TraceFile> trace_;
};

TEST_F(OwnInterfaceDrivers, IshListsTheParsedListingAndExtractsThroughIshEx) {
    std::vector<ArchiveEntry> entries(3);
    std::string ish = Archive("a.ish", std::string("FAKE Ish\n") + IshHeading + " one.txt\n42 x y -ish-\n-\n");
    EXPECT_NE(DriverTable[FormatIsh]->Check(ish.c_str(), 1), 0);
    EXPECT_EQ(DriverTable[FormatIsh]->List(ish.c_str(), entries.data()), 1);
    EXPECT_STREQ(entries[0].fileName, "one.txt");
    EXPECT_EQ(entries[0].uncompressedSize, 42u);
    std::string none = Archive("b.ish", std::string("FAKE Ish\n") + IshHeading + "---------\n");
    EXPECT_EQ(DriverTable[FormatIsh]->List(none.c_str(), entries.data()), 0);

    // A listing that fills the library's buffer without a terminating zero.
    std::string huge = Archive("c.ish", std::string("FAKE Ish\n") + IshHeading + " x\n" + std::string(70000, '1'));
    EXPECT_EQ(DriverTable[FormatIsh]->List(huge.c_str(), entries.data()), 1);

    std::string destination = folder_->path() + "out\\";
    EXPECT_EQ(DriverTable[FormatIsh]->Extract(ish.c_str(), destination.c_str(), "\"one.txt\" "), 0);
    EXPECT_EQ(trace_->Commands("IshEx").back(), " \"" + ish + "\" /f=\"" + destination + "\"");
}

TEST(AceRecords, RatioWithoutOverflow) {
    struct Row {
        uint32_t packed, unpacked;
        uint16_t ratio;
    } rows[] = {
        {10u * 1024 * 1024, 20u * 1024 * 1024, 500}, {0, 0, 0}, {5, 0, 0}, {1, 3, 333},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 1000},            {100, 1, 65535},
    };
    for (const Row& row : rows) EXPECT_EQ(AceRatio(row.packed, row.unpacked), row.ratio) << row.packed << "/" << row.unpacked;
}

TEST(AceRecords, MemberListSelection) {
    struct Row {
        const char* list;
        const char* member;
        bool selected;
    } rows[] = {
        {"*.*", "any\\thing.txt", true},       {"\"a.txt\" ", "a.txt", true},
        {"\"a.txt\" ", "ba.txt", false},       {"\"A.TXT\" ", "a.txt", true},
        {"\"dir\\a.txt\" ", "dir/a.txt", true}, {"\"dir\\*.*\" ", "dir\\sub\\x", true},
        {"\"dir\\*.*\" ", "directory\\x", false}, {"\"x\" \"y\" ", "y", true},
        {"", "a", false},
    };
    for (const Row& row : rows) EXPECT_EQ(AceListSelects(row.list, row.member), row.selected) << row.list << " " << row.member;
}

TEST_F(OwnInterfaceDrivers, AceListsExtractsIntoTheDestinationAndRestoresTheFolder) {
    std::string ace = Archive("a.ace", "FAKE ACE\n10485760 20971520 big.bin\n3 4 small.txt\n");
    std::string notAce = Archive("b.ace", "something else\n");
    EXPECT_EQ(DriverTable[FormatAce]->Check(ace.c_str(), 1), 1);
    EXPECT_EQ(DriverTable[FormatAce]->Check(notAce.c_str(), 1), 0);
    EXPECT_EQ(trace_->Calls("ACEOpenArchive").back(), "ACEOpenArchive\t" + notAce + "\t0");

    std::vector<ArchiveEntry> entries(3);
    ASSERT_EQ(DriverTable[FormatAce]->List(ace.c_str(), entries.data()), 2);
    EXPECT_STREQ(entries[0].fileName, "big.bin");
    EXPECT_EQ(entries[0].compressedSize, 10485760u);
    EXPECT_EQ(entries[0].uncompressedSize, 20971520u);
    EXPECT_EQ(entries[0].ratio, 500u);
    EXPECT_EQ(DriverTable[FormatAce]->List(notAce.c_str(), entries.data()), -1);

    std::string destination = folder_->path() + "out\\";
    CreateDirectoryA(destination.c_str(), nullptr);
    std::string before = folder_->path() + "here";
    CreateDirectoryA(before.c_str(), nullptr);
    SetCurrentDirectoryA(before.c_str());
    EXPECT_EQ(DriverTable[FormatAce]->Extract(ace.c_str(), destination.c_str(), "\"small.txt\" "), 0);
    EXPECT_EQ(trace_->Calls("ACEOpenArchive").back(), "ACEOpenArchive\t" + ace + "\t1");
    EXPECT_EQ(GetFileAttributesA((destination + "small.txt").c_str()), (DWORD)FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(GetFileAttributesA((destination + "big.bin").c_str()), INVALID_FILE_ATTRIBUTES);
    char current[MAX_PATH];
    GetCurrentDirectoryA(sizeof current, current);
    EXPECT_STRCASEEQ(current, before.c_str());
}

TEST_F(OwnInterfaceDrivers, NoaPassesPlainArguments) {
    char noOwner[32];
    snprintf(noOwner, sizeof noOwner, "%p", (void*)nullptr);  // As the trace prints the owner, in either pointer size.
    std::string noa = Archive("a.noa", "FAKE Noa\n5 one\n6 two\n");
    EXPECT_NE(DriverTable[FormatNoa]->Check(noa.c_str(), 1), 0);
    std::vector<ArchiveEntry> entries(3);
    EXPECT_EQ(DriverTable[FormatNoa]->List(noa.c_str(), entries.data()), 2);
    EXPECT_STREQ(entries[1].fileName, "two");
    EXPECT_EQ(DriverTable[FormatNoa]->Extract(noa.c_str(), "C:\\out\\", "\"one\" "), 0);
    EXPECT_EQ(trace_->Calls("NoaExtractArchive").back(),
              "NoaExtractArchive\t" + std::string(noOwner) + "\tC:\\out\\\t" + noa + "\t\"one\" ");
    {
        ScopedEnvironment result("FAKE_ARCHIVER_RESULT", "7");
        EXPECT_EQ(DriverTable[FormatNoa]->Compress(noa.c_str(), "\"x\" "), 7);
    }
    EXPECT_EQ(trace_->Calls("NoaMakeArchive").back(), "NoaMakeArchive\t" + std::string(noOwner) + "\t" + noa + "\t\"x\" ");
    DriverTable[FormatNoa]->Test(noa.c_str());
    EXPECT_EQ(trace_->Calls("NoaTestArchive").size(), 1u);
    EXPECT_EQ(DriverTable[FormatNoa]->MakeSfx(noa.c_str(), "C:\\"), 1);
}

}  // namespace

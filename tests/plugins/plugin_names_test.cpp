// Which member names a plug-in may be asked to write, and which members a
// member list chooses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plugins/plugin_names.h"

namespace {

TEST(PluginNames, OnlyNamesThatStayInsideTheDestinationPass) {
    struct Row {
        const char* label;
        std::string name;
        size_t destinationLength;
        bool safe;
    } rows[] = {
        {"plain", "a.txt", 10, true},
        {"folders either way", "dir/sub\\c.txt", 10, true},
        {"rooted (moved in afterwards)", "\\rooted\\x.txt", 10, true},
        {"folder entry", "dir/", 10, true},
        {"dots inside a name", "a..b.txt", 10, true},
        {"leading dot", ".hidden", 10, true},
        {"not a device", "COM0", 10, true},
        {"device-like longer name", "console.txt", 10, true},
        {"0x5C second byte", "\x95\x5C\\x.txt", 10, true},
        {"just fits", std::string(249, 'n'), 10, true},
        {"empty", "", 10, false},
        {"parent folder", "..\\evil.txt", 10, false},
        {"parent folder later", "a/../../evil", 10, false},
        {"current folder", "./a", 10, false},
        {"drive", "C:\\evil", 10, false},
        {"drive-relative", "C:evil", 10, false},
        {"UNC", "\\\\server\\share\\x", 10, false},
        {"device prefix", "\\\\?\\C:\\x", 10, false},
        {"two slashes", "//x", 10, false},
        {"stream", "a.txt:evil.exe", 10, false},
        {"device", "CON", 10, false},
        {"device with extension", "nul.txt", 10, false},
        {"device in a folder", "dir/COM1.log", 10, false},
        {"printer", "LPT9", 10, false},
        {"console output", "conout$", 10, false},
        {"device and blank", "aux .txt", 10, false},
        {"trailing blank", "a.pdf ", 10, false},
        {"trailing dot in a folder", "dir./x", 10, false},
        {"less than", "a<b", 10, false},
        {"question mark", "a?b", 10, false},
        {"star", "a*b", 10, false},
        {"bar", "a|b", 10, false},
        {"quote", "a\"b", 10, false},
        {"control character", "a\x01" "b", 10, false},
        {"lead byte at the end", "a\x81", 10, false},
        {"lead byte without second byte", "\x81\x20" "b", 10, false},
        {"one byte too long", std::string(250, 'n'), 10, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PluginNameStaysInside(row.name.c_str(), row.destinationLength), row.safe) << row.label;
}

TEST(PluginNames, MemberListsChooseMembersAsExtractionWritesThem) {
    struct Row {
        const char* label;
        const char* list;
        const char* member;
        bool chosen;
    } rows[] = {
        {"all", "*.*", "dir/a.txt", true},
        {"named", "\"a.txt\" ", "a.txt", true},
        {"ASCII case", "\"A.TXT\" ", "a.txt", true},
        {"separators", "\"dir/a.txt\" ", "dir\\a.txt", true},
        {"second of two", "\"a.txt\" \"b.txt\" ", "b.txt", true},
        {"longer name", "\"a.txt\" ", "a.txt2", false},
        {"shorter name", "\"a.txt2\" ", "a.txt", false},
        {"folder member", "\"dir/*.*\" ", "dir\\sub\\x", true},
        {"folder entry with separator", "\"dir/*.*\" ", "dir/", true},
        {"folder entry", "\"dir/*.*\" ", "dir", true},
        {"rooted member of the folder", "\"dir/*.*\" ", "/dir/a", true},
        {"other folder", "\"dir/*.*\" ", "dirx/a", false},
        {"different second bytes", "\"\x83\x61\" ", "\x83\x41", false},
        {"0x5C second byte is no separator", "\"\x95\x5C" "a\" ", "\x95/a", false},
        {"same double-byte name", "\"\x95\x5C" "a\" ", "\x95\x5C" "a", true},
        {"empty list", "", "a.txt", false},
    };
    for (const Row& row : rows) EXPECT_EQ(MemberListNames(row.list, row.member), row.chosen) << row.label;
}

std::vector<ArchiveEntry> Entries(const std::vector<std::string>& names) {
    std::vector<ArchiveEntry> entries(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        memset(&entries[i], 0, sizeof entries[i]);
        strcpy(entries[i].fileName, names[i].c_str());
    }
    return entries;
}

TEST(PluginNames, UnsafeChosenMembersAreLeftOutOfTheList) {
    std::vector<ArchiveEntry> entries = Entries({"a.txt", "..\\evil.txt", "dir/b.txt", "dir/..\\..\\x"});
    struct Row {
        const char* label;
        const char* list;
        std::vector<std::string> leftOut;
        std::vector<std::string> lists;
    } rows[] = {
        {"all", "*.*", {"..\\evil.txt", "dir/..\\..\\x"}, {"\"a.txt\" \"dir/b.txt\" "}},
        {"only safe ones chosen: the list goes as it is", "\"a.txt\" ", {}, {}},
        {"only unsafe ones chosen", "\"..\\evil.txt\" ", {"..\\evil.txt"}, {}},
        {"folder", "\"dir/*.*\" ", {"dir/..\\..\\x"}, {"\"dir/b.txt\" "}},
    };
    for (const Row& row : rows) {
        PluginExtractPlan plan;
        plan.lists.push_back("stale");
        PlanPluginExtraction(entries.data(), (int)entries.size(), "C:\\out\\", row.list, 2048, &plan);
        EXPECT_EQ(plan.leftOut, row.leftOut) << row.label;
        EXPECT_EQ(plan.lists, row.lists) << row.label;
    }
}

TEST(PluginNames, SafeMembersAreSplitIntoListsThatFitTheCapacity) {
    std::vector<ArchiveEntry> entries = Entries({"aaaa", "bbbb", "CON", "cccc", "dddd"});
    PluginExtractPlan plan;
    // Each quoted name takes 7 bytes; lists stay below 16 bytes with the zero.
    PlanPluginExtraction(entries.data(), (int)entries.size(), "C:\\out\\", "*.*", 16, &plan);
    EXPECT_EQ(plan.leftOut, std::vector<std::string>({"CON"}));
    EXPECT_EQ(plan.lists, std::vector<std::string>({"\"aaaa\" \"bbbb\" ", "\"cccc\" \"dddd\" "}));
}

}  // namespace

// "Pakelo.his" and the history list: byte layout, damaged files, the order rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/text.h"
#include "settings/history_file.h"
#include "settings/settings.h"
#include "tests/settings/settings_test_support.h"
#include "tests/support/test_paths.h"

namespace {

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void ClearHistoryList() { memset(HistoryList, 0, sizeof HistoryList); }

void SetHistory(const std::vector<std::string>& entries) {
    ClearHistoryList();
    for (size_t n = 0; n < entries.size(); ++n) CopyText(HistoryList[n], entries[n].c_str());
}

std::vector<std::string> HistoryEntries() {
    std::vector<std::string> entries;
    for (const char* entry : HistoryList) entries.push_back(entry);
    return entries;
}

std::string HistoryFileBytes(const std::string& folder) {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(folder + "Pakelo.his", &bytes));
    return bytes;
}

TEST(HistoryFile, MissingFileLeavesTheListEmptyAndSavesTenMarkers) {
    std::string folder = UseScratchConfigFolder("history_missing");
    SetHistory({"C:\\left over from an earlier load.lzh"});
    LoadHistory();
    EXPECT_EQ(std::vector<std::string>(10), HistoryEntries());
    SaveHistory();
    EXPECT_EQ(std::string(10, '?'), HistoryFileBytes(folder));
}

TEST(HistoryFile, SavedBytesAndRoundTrip) {
    std::string folder = UseScratchConfigFolder("history_round_trip");
    // The Shift-JIS name has a second byte of 0x5C ("表"), which must pass as it is.
    SetHistory({"C:\\a\\one.lzh", "Z:\\表\\二.zip", "", "C:\\hidden.cab"});
    SaveHistory();
    std::string expected = std::string("C:\\a\\one.lzh?") + "Z:\\表\\二.zip?" + "?" + "C:\\hidden.cab?" +
                           std::string(6, '?');
    EXPECT_EQ(expected, HistoryFileBytes(folder));

    ClearHistoryList();
    LoadHistory();
    EXPECT_EQ((std::vector<std::string>{"C:\\a\\one.lzh", "Z:\\表\\二.zip", "", "C:\\hidden.cab", "", "",
                                        "", "", "", ""}),
              HistoryEntries());
    EXPECT_EQ(2, HistoryShownCount()) << "the list ends at its first empty entry";
    EXPECT_FALSE(Exists(folder + "Pakelo.his.new")) << "no scratch file is left";
}

TEST(HistoryFile, DamagedFilesStayInsideTheTable) {
    struct Case {
        const char* name;
        std::string contents;
        std::vector<std::string> expected;  // Entries 0, 1, ...; the rest must be empty.
    };
    std::string longName = std::string(300, 'a');
    // 258 single bytes, then a double-byte character that would straddle the cut.
    std::string cutCharacter = std::string(258, 'b') + "表" + "c";
    std::vector<Case> cases = {
        {"over-long entry is cut to 259 bytes", longName + "?C:\\next.lzh?",
         {std::string(259, 'a'), "C:\\next.lzh"}},
        {"cut keeps whole characters", cutCharacter + "?x.lzh?", {std::string(258, 'b'), "x.lzh"}},
        {"fewer than ten strings, no final marker", "C:\\a.lzh?C:\\b.lzh", {"C:\\a.lzh", "C:\\b.lzh"}},
        {"more than ten strings", "0?1?2?3?4?5?6?7?8?9?10?11?",
         {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"empty file", "", {}},
        {"zero bytes inside an entry", std::string("ab\0cd?e?", 8), {"ab", "e"}},
    };
    std::string folder = UseScratchConfigFolder("history_damaged");
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteWholeFile(folder + "Pakelo.his", c.contents)) << c.name;
        memset(HistoryList, 'x', sizeof HistoryList);  // Sentinel: loading must terminate each entry.
        LoadHistory();
        for (int n = 0; n < HistoryEntryCount; ++n) {
            ASSERT_NE(nullptr, memchr(HistoryList[n], 0, HistoryEntryCapacity)) << c.name << " entry " << n;
            // Entries the file does not reach are left empty.
            std::string want = n < (int)c.expected.size() ? c.expected[n] : "";
            EXPECT_EQ(want, std::string(HistoryList[n])) << c.name << " entry " << n;
        }
    }
}

TEST(HistoryList, AddKeepsMostRecentFirstWithoutDuplicates) {
    std::vector<std::string> ten;
    for (int n = 0; n < 10; ++n) ten.push_back("C:\\archives\\" + std::to_string(n) + ".lzh");
    struct Case {
        const char* name;
        std::vector<std::string> before;
        std::string added;
        std::vector<std::string> after;
    };
    std::vector<std::string> tenAfterNew = {"C:\\new.lzh"};
    tenAfterNew.insert(tenAfterNew.end(), ten.begin(), ten.begin() + 9);
    std::vector<std::string> tenAfterLast = {ten[9]};
    tenAfterLast.insert(tenAfterLast.end(), ten.begin(), ten.begin() + 9);
    std::vector<std::string> tenAfterMiddle = {ten[4], ten[0], ten[1], ten[2], ten[3],
                                               ten[5], ten[6], ten[7], ten[8], ten[9]};
    std::vector<Case> cases = {
        {"into an empty list", {}, "C:\\a.lzh", {"C:\\a.lzh"}},
        {"the same archive twice keeps one entry", {"C:\\a.lzh", "C:\\b.zip"}, "C:\\a.lzh",
         {"C:\\a.lzh", "C:\\b.zip"}},
        {"an older entry moves to the top", {"C:\\a.lzh", "C:\\b.zip", "C:\\c.cab"}, "C:\\c.cab",
         {"C:\\c.cab", "C:\\a.lzh", "C:\\b.zip"}},
        {"case does not make another file", {"C:\\Data\\A.LZH", "C:\\b.zip"}, "c:\\data\\a.lzh",
         {"c:\\data\\a.lzh", "C:\\b.zip"}},
        {"full-width letters differ only in case", {"C:\\ＡＢＣ.lzh", "C:\\b.zip"}, "C:\\ａｂｃ.lzh",
         {"C:\\ａｂｃ.lzh", "C:\\b.zip"}},
        {"different names both stay", {"C:\\a.lzh"}, "C:\\a.lzh.bak", {"C:\\a.lzh.bak", "C:\\a.lzh"}},
        {"a full list drops the oldest", ten, "C:\\new.lzh", tenAfterNew},
        {"entry 9 moves to the top", ten, ten[9], tenAfterLast},
        {"a middle entry of a full list", ten, ten[4], tenAfterMiddle},
        {"an empty path is not added", {"C:\\a.lzh"}, "", {"C:\\a.lzh"}},
        {"a path of 260 bytes is not added", {"C:\\a.lzh"}, "C:\\" + std::string(257, 'n'), {"C:\\a.lzh"}},
    };
    for (const Case& c : cases) {
        SetHistory(c.before);
        AddToHistory(c.added.c_str());
        std::vector<std::string> expected = c.after;
        expected.resize(HistoryEntryCount);
        EXPECT_EQ(expected, HistoryEntries()) << c.name;
    }
}

TEST(HistoryList, RemoveAndClear) {
    SetHistory({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"});
    RemoveFromHistory(3);
    EXPECT_EQ((std::vector<std::string>{"0", "1", "2", "4", "5", "6", "7", "8", "9", ""}), HistoryEntries());
    RemoveFromHistory(9);  // The last, already empty.
    RemoveFromHistory(0);
    EXPECT_EQ((std::vector<std::string>{"1", "2", "4", "5", "6", "7", "8", "9", "", ""}), HistoryEntries());
    RemoveFromHistory(-1);
    RemoveFromHistory(10);
    EXPECT_EQ(8, HistoryShownCount()) << "numbers outside the list change nothing";

    ClearHistory();
    EXPECT_EQ(0, HistoryShownCount());
    EXPECT_STREQ("2", HistoryList[1]) << "clearing empties entry 0 only";
}

TEST(HistoryList, SurvivesAReloadAndClearingSurvivesARestart) {
    std::string folder = UseScratchConfigFolder("history_reload");
    ClearHistoryList();
    AddToHistory("C:\\first.lzh");
    AddToHistory("C:\\second.zip");
    AddToHistory("C:\\FIRST.LZH");
    SaveHistory();
    ClearHistoryList();
    LoadHistory();
    EXPECT_EQ((std::vector<std::string>{"C:\\FIRST.LZH", "C:\\second.zip", "", "", "", "", "", "", "", ""}),
              HistoryEntries());

    ClearHistory();
    SaveHistory();
    EXPECT_EQ(std::string("?C:\\second.zip?") + std::string(8, '?'), HistoryFileBytes(folder))
        << "the older paths stay in the file after the first empty string";
    ClearHistoryList();
    LoadHistory();
    EXPECT_EQ(0, HistoryShownCount());

    // New archives push the hidden entries further down.
    AddToHistory("C:\\third.cab");
    EXPECT_EQ((std::vector<std::string>{"C:\\third.cab", "", "C:\\second.zip", "", "", "", "", "", "", ""}),
              HistoryEntries());
}

TEST(HistoryFile, AMissingConfigFolderIsNeitherReadNorWritten) {
    // The current folder holds a history of its own; with ConfigFolder missing,
    // it must be neither read nor replaced.
    std::string folder = UseScratchConfigFolder("history_no_folder");
    ASSERT_TRUE(WriteWholeFile(folder + "Pakelo.his", "C:\\elsewhere.lzh?"));
    SetCurrentDirectoryA(folder.c_str());
    CopyText(ConfigFolder, (folder + "absent\\").c_str());
    LoadHistory();
    EXPECT_EQ(0, HistoryShownCount());
    SetHistory({"C:\\a.lzh"});
    SaveHistory();
    EXPECT_FALSE(Exists(folder + "absent\\Pakelo.his"));
    EXPECT_EQ("C:\\elsewhere.lzh?", HistoryFileBytes(folder));
    EXPECT_STREQ("C:\\a.lzh", HistoryList[0]);
    SetCurrentDirectoryA(TestProgramFolder().c_str());
}

}  // namespace

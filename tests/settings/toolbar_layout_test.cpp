// "Pakelo.tob" and the button table, without windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "settings/settings.h"
#include "settings/toolbar_layout.h"
#include "tests/support/test_paths.h"

namespace {

std::vector<int> Positions(const ToolbarLayout& layout) {
    return std::vector<int>(layout.positions, layout.positions + layout.count);
}

std::vector<int> AllTwenty() {
    std::vector<int> all;
    for (int n = 0; n < 20; ++n) all.push_back(n);
    return all;
}

TEST(ToolbarTable, TwentyButtonsWithTheirImagesCommandsAndStates) {
    struct Row {
        int image, command;
        bool enabled, dropDown;
    };
    const int Sep = -1;
    const Row rows[20] = {
        {Sep, 0, true, false},      {0, 40011, true, false},  {1, 40010, false, false},
        {Sep, 0, true, false},      {4, 40007, false, true},  {5, 40027, false, false},
        {6, 40046, false, false},   {7, 40052, false, false}, {Sep, 0, true, false},
        {2, 40094, true, false},    {3, 40095, true, false},  {Sep, 0, true, false},
        {8, 40097, true, false},    {9, 40036, true, false},  {Sep, 0, true, false},
        {10, 40012, true, false},   {11, 40002, true, false}, {Sep, 0, true, false},
        {12, 40043, true, false},   {Sep, 0, true, false},
    };
    int separators = 0;
    for (int n = 0; n < 20; ++n) {
        const TBBUTTON& button = ToolbarButtonTable[n];
        bool separator = rows[n].image == Sep;
        separators += separator;
        EXPECT_EQ(separator, (button.fsStyle & BTNS_SEP) != 0) << "entry " << n;
        EXPECT_EQ(rows[n].command, button.idCommand) << "entry " << n;
        if (separator) continue;
        EXPECT_EQ(rows[n].image, button.iBitmap) << "entry " << n;
        EXPECT_EQ((INT_PTR)rows[n].image, button.iString) << "entry " << n << ": text number = image number";
        EXPECT_EQ(rows[n].enabled, (button.fsState & TBSTATE_ENABLED) != 0) << "entry " << n;
        EXPECT_EQ(rows[n].dropDown, (button.fsStyle & BTNS_DROPDOWN) != 0) << "entry " << n;
    }
    EXPECT_EQ(7, separators);

    const char* texts[13] = {"開く", "閉じる", "圧縮", "圧縮", "解凍", "自己解", "再圧縮",
                             "検査", "本体設", "書庫設", "ヘルプ", "情報", "作者家"};
    for (int n = 0; n < 13; ++n) EXPECT_STREQ(texts[n], ToolbarTexts[n]) << "text " << n;
}

TEST(ToolbarLayoutFile, DamagedFilesAreReadInsideTheTable) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<int> expected;
    };
    std::vector<Case> cases = {
        {"five buttons", std::string("\x05\x01\x00\x04\x07\x12", 6), {1, 0, 4, 7, 18}},
        {"count larger than what follows", std::string("\x09\x01\x02", 3), {1, 2}},
        {"count 255 and nothing after it", std::string("\xFF", 1), {}},
        {"count smaller than what follows", std::string("\x02\x01\x02\x04\x05", 5), {1, 2}},
        {"positions of 20 and more are dropped", std::string("\x04\x14\x01\xFF\x13", 5), {1, 19}},
        {"a repeated button keeps its first place", std::string("\x05\x04\x01\x04\x00\x01", 6), {4, 1, 0}},
        {"separators may repeat, at any separator entry", std::string("\x05\x00\x03\x00\x13\x08", 6),
         {0, 3, 0, 19, 8}},
        {"an empty toolbar", std::string("\x00", 1), {}},
        {"an empty file gives the full toolbar", "", AllTwenty()},
    };
    for (const Case& c : cases) {
        ToolbarLayout layout;
        memset(&layout, 0xEE, sizeof layout);
        ParseToolbarLayout((const uint8_t*)c.bytes.data(), c.bytes.size(), &layout);
        EXPECT_EQ(c.expected, Positions(layout)) << c.name;
    }
}

TEST(ToolbarLayoutFile, CommandsBecomeTablePositions) {
    struct Case {
        const char* name;
        std::vector<int> commands;
        std::string expected;
    };
    std::vector<Case> cases = {
        {"five buttons are six bytes", {40094, 0, 40011, 40007, 40043}, std::string("\x05\x09\x00\x01\x04\x12", 6)},
        {"every separator is stored as 0", {0, 0, 40012, 0}, std::string("\x04\x00\x00\x0F\x00", 5)},
        {"an empty toolbar is one byte", {}, std::string("\x00", 1)},
        {"a command the table does not know is left out", {40011, 12345, 40010}, std::string("\x02\x01\x02", 3)},
    };
    for (const Case& c : cases) {
        uint8_t bytes[256];
        size_t size = BuildToolbarLayoutFile(c.commands.data(), (int)c.commands.size(), bytes);
        EXPECT_EQ(c.expected, std::string((const char*)bytes, size)) << c.name;
    }

    // The count is one byte: a toolbar of 300 separators keeps 255 of them.
    std::vector<int> many(300, 0);
    uint8_t bytes[256];
    size_t size = BuildToolbarLayoutFile(many.data(), (int)many.size(), bytes);
    EXPECT_EQ(256u, size);
    EXPECT_EQ(255, bytes[0]);
}

TEST(ToolbarLayoutFile, MissingFileGivesAllTwentyAndSavedFilesReadBack) {
    std::string folder = MakeScratchFolder("toolbar_layout_file");
    CopyText(ConfigFolder, folder.c_str());
    ToolbarLayout layout;
    LoadToolbarLayout(&layout);
    EXPECT_EQ(AllTwenty(), Positions(layout)) << "no Pakelo.tob";

    const int commands[] = {40052, 0, 40011, 40010, 40002};
    SaveToolbarLayoutFile(commands, 5);
    std::string saved;
    ASSERT_TRUE(ReadWholeFile(folder + "Pakelo.tob", &saved));
    EXPECT_EQ(std::string("\x05\x07\x00\x01\x02\x10", 6), saved);
    LoadToolbarLayout(&layout);
    EXPECT_EQ((std::vector<int>{7, 0, 1, 2, 16}), Positions(layout));
}

}  // namespace

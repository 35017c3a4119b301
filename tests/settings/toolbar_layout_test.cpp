// "Pakelo.tob" and the button table, without windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/text.h"
#include "resources/pakelo/resource_ids.h"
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

// "Pakelo.tob" stores table positions, so the position of each command is part
// of the file format: files saved by earlier versions must keep their buttons.
TEST(ToolbarTable, PositionsOfTheCommandsAreThoseOfTheFile) {
    const int commandAt[ToolbarButtonCount] = {
        0, IDM_OPEN_ARCHIVE, IDM_CLOSE_ARCHIVE, 0, IDM_EXTRACT_ALL, IDM_MAKE_SFX, IDM_RECOMPRESS,
        IDM_TEST_ARCHIVE, 0, IDM_COMPRESS_FILES, IDM_COMPRESS_FOLDER, 0, IDM_MAIN_SETTINGS, IDM_ARCHIVE_SETTINGS,
        0, IDM_HELP, IDM_ABOUT, 0, IDM_HOME_PAGE, 0};
    for (int n = 0; n < ToolbarButtonCount; ++n) {
        const TBBUTTON& button = ToolbarButtonTable[n];
        EXPECT_EQ(commandAt[n], button.idCommand) << "entry " << n;
        EXPECT_EQ(commandAt[n] == 0, (button.fsStyle & BTNS_SEP) != 0)
            << "entry " << n << ": separators have command 0";
    }
}

// The rest of the table follows from the menu and the image strip.
TEST(ToolbarTable, ButtonsAreMenuCommandsWithOneImageAndTextEach) {
    HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDM_MAIN_MENU));
    ASSERT_TRUE(menu);
    std::vector<int> commands, images;
    for (int n = 0; n < ToolbarButtonCount; ++n) {
        const TBBUTTON& button = ToolbarButtonTable[n];
        if (button.fsStyle & BTNS_SEP) continue;
        int command = button.idCommand;
        UINT state = GetMenuState(menu, command, MF_BYCOMMAND);
        ASSERT_NE(state, (UINT)-1) << "entry " << n << ": command " << command << " is in the menu bar";
        // A button starts greyed when its menu item does: both need an open archive.
        EXPECT_EQ((state & MF_GRAYED) == 0, (button.fsState & TBSTATE_ENABLED) != 0) << "entry " << n;
        EXPECT_EQ(command == IDM_EXTRACT_ALL, (button.fsStyle & BTNS_DROPDOWN) != 0)
            << "entry " << n << ": only the extract button has the drop-down";
        EXPECT_EQ((INT_PTR)button.iBitmap, button.iString) << "entry " << n << ": text number = image number";
        ASSERT_GE(button.iBitmap, 0) << "entry " << n;
        ASSERT_LT(button.iBitmap, ToolbarImageCount) << "entry " << n;
        EXPECT_STRNE("", ToolbarTexts[button.iBitmap]) << "entry " << n;
        commands.push_back(command);
        images.push_back(button.iBitmap);
    }
    DestroyMenu(menu);
    std::sort(commands.begin(), commands.end());
    EXPECT_EQ(std::adjacent_find(commands.begin(), commands.end()), commands.end()) << "each command once";
    std::sort(images.begin(), images.end());
    std::vector<int> everyImage(ToolbarImageCount);
    for (int n = 0; n < ToolbarImageCount; ++n) everyImage[n] = n;
    EXPECT_EQ(everyImage, images) << "each image of the strip on one button";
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
        {"five buttons are six bytes",
         {IDM_COMPRESS_FILES, 0, IDM_OPEN_ARCHIVE, IDM_EXTRACT_ALL, IDM_HOME_PAGE},
         std::string("\x05\x09\x00\x01\x04\x12", 6)},
        {"every separator is stored as 0", {0, 0, IDM_HELP, 0}, std::string("\x04\x00\x00\x0F\x00", 5)},
        {"an empty toolbar is one byte", {}, std::string("\x00", 1)},
        {"a command the table does not know is left out",
         {IDM_OPEN_ARCHIVE, 12345, IDM_CLOSE_ARCHIVE},
         std::string("\x02\x01\x02", 3)},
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

    const int commands[] = {IDM_TEST_ARCHIVE, 0, IDM_OPEN_ARCHIVE, IDM_CLOSE_ARCHIVE, IDM_ABOUT};
    SaveToolbarLayoutFile(commands, 5);
    std::string saved;
    ASSERT_TRUE(ReadWholeFile(folder + "Pakelo.tob", &saved));
    EXPECT_EQ(std::string("\x05\x07\x00\x01\x02\x10", 6), saved);
    LoadToolbarLayout(&layout);
    EXPECT_EQ((std::vector<int>{7, 0, 1, 2, 16}), Positions(layout));
}

}  // namespace

// The "送る" pop-up built from a scratch SendTo folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>

#include "app/send_to_menu.h"
#include "resources/pakelo/resource_ids.h"
#include "tests/support/test_paths.h"

static void MakeFile(const std::string& path) { ASSERT_TRUE(WriteWholeFile(path, "x")) << path; }

static std::string ItemText(HMENU menu, int position) {
    char text[MAX_PATH] = {};
    GetMenuStringA(menu, (UINT)position, text, sizeof text, MF_BYPOSITION);
    return text;
}

// Every item of a menu, recursively: sub-pop-ups before files, and each file's
// command naming the target whose path is the folder plus the file's name.
static void CheckMenu(HMENU menu, const std::string& folder, const SendToTargetTable& targets,
                      std::set<int>* seen, std::set<std::string>* files) {
    bool filesStarted = false;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA;
        ASSERT_TRUE(GetMenuItemInfoA(menu, (UINT)i, TRUE, &info)) << folder << " item " << i;
        if (info.hSubMenu) {
            EXPECT_FALSE(filesStarted) << folder << ": sub-menu " << i << " after a file";
            std::string name = ItemText(menu, i);
            EXPECT_NE(name[0], '.') << folder;
            CheckMenu(info.hSubMenu, folder + "\\" + name, targets, seen, files);
            continue;
        }
        filesStarted = true;
        EXPECT_TRUE(info.fType & MFT_OWNERDRAW) << folder << " item " << i;
        int n = (int)info.wID - IDM_SEND_TO_FIRST;
        ASSERT_TRUE(n >= 0 && n < targets.count) << folder << " item " << i << " command " << info.wID;
        EXPECT_TRUE(seen->insert(n).second) << "target " << n << " twice";
        std::string path = targets.paths[n];
        EXPECT_EQ(path.substr(0, folder.size() + 1), folder + "\\") << "target " << n;
        EXPECT_EQ(path.find('\\', folder.size() + 1), std::string::npos) << "target " << n;
        files->insert(path);
    }
}

TEST(SendToMenu, WalksSubFoldersFirstSkipsDotNamesAndStopsAtSixtyFourTargets) {
    struct Case {
        const char* name;
        int topFiles;
        int expectedTargets;
    };
    const Case cases[] = {{"few entries", 3, 3 + 3 + 1}, {"seventy shortcuts", 70, 64}};
    for (const Case& c : cases) {
        std::string root = MakeScratchFolder(std::string("send_to_") + (c.topFiles > 10 ? "many" : "few"));
        std::string folder = root.substr(0, root.size() - 1);  // The walk takes a folder without a final "\".
        for (int i = 0; i < c.topFiles; ++i) MakeFile(folder + "\\link" + std::to_string(i) + ".lnk");
        ASSERT_TRUE(CreateDirectoryA((folder + "\\Tools").c_str(), nullptr)) << c.name;
        for (const char* file : {"a.lnk", "b.c.lnk", "plain"}) MakeFile(folder + "\\Tools\\" + file);
        ASSERT_TRUE(CreateDirectoryA((folder + "\\Tools\\Deep").c_str(), nullptr)) << c.name;
        MakeFile(folder + "\\Tools\\Deep\\d.lnk");
        ASSERT_TRUE(CreateDirectoryA((folder + "\\.hidden").c_str(), nullptr)) << c.name;
        MakeFile(folder + "\\.hidden\\h.lnk");
        MakeFile(folder + "\\.dotfile");

        SendToTargetTable targets = {};
        HMENU menu = CreatePopupMenu();
        EXPECT_EQ(FillSendToMenu(menu, folder.c_str(), &targets), c.expectedTargets) << c.name;
        EXPECT_EQ(targets.count, c.expectedTargets) << c.name;
        std::set<int> seen;
        std::set<std::string> files;
        CheckMenu(menu, folder, targets, &seen, &files);
        EXPECT_EQ((int)seen.size(), c.expectedTargets) << c.name << ": every target has one item";
        for (const std::string& path : files) {
            EXPECT_EQ(path.find("\\."), std::string::npos) << c.name << ": " << path;
            EXPECT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << c.name << ": " << path;
        }
        if (c.topFiles < 10) {
            // Everything fits: the sub-folders are there with all their files.
            EXPECT_TRUE(files.count(folder + "\\Tools\\Deep\\d.lnk")) << c.name;
            EXPECT_TRUE(files.count(folder + "\\Tools\\b.c.lnk")) << c.name;
            EXPECT_EQ(ItemText(menu, 0), "Tools") << c.name;
        }
        DestroyMenu(menu);
    }
}

TEST(SendToMenu, ItemTextDropsTheLastExtension) {
    const struct {
        const char* path;
        const char* text;
    } cases[] = {
        {"C:\\SendTo\\メモ帳.lnk", "メモ帳"},
        {"C:\\SendTo\\Desktop (create shortcut).DeskLink", "Desktop (create shortcut)"},
        {"C:\\SendTo\\a.b.lnk", "a.b"},
        {"C:\\Send.To\\plain", "plain"},
    };
    for (const auto& c : cases) {
        char text[MAX_PATH];
        SendToItemText(c.path, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.path;
    }
}

// The three files through a whole run of Pakelo: read at start-up, written at
// the normal end.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "resources/pakelo/resource_ids.h"
#include "settings/key_table.h"
#include "tests/settings/settings_test_support.h"
#include "tests/support/message_pump.h"
#include "tests/support/pakelo/pakelo_session.h"
#include "tests/support/remote_controls.h"
#include "tests/support/test_paths.h"

namespace {

std::string ConfigFile(const std::string& folder, const char* name) {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(folder + "config\\" + name, &bytes)) << name;
    return bytes;
}

std::vector<int> ToolbarCommandsOf(HWND window) { return ToolbarCommands(GetDlgItem(window, IDC_TOOLBAR)); }

bool TranslatesKey(HWND window, UINT key) {
    MSG message = {window, WM_KEYDOWN, key, (LPARAM)(1 | (MapVirtualKeyA(key, MAPVK_VK_TO_VSC) << 16))};
    return KeyAccelerators && TranslateAcceleratorA(window, KeyAccelerators, &message);
}

TEST(ConfigFilesSession, AFirstRunWritesTheThreeFilesWithTheirDefaults) {
    std::string folder = MakeScratchFolder("session_defaults");
    PakeloSession pakelo;
    ASSERT_EQ(StartupContinues, pakelo.Start(folder));
    EXPECT_EQ(20u, ToolbarCommandsOf(pakelo.window()).size());
    EXPECT_EQ(1, pakelo.Close());

    EXPECT_EQ(std::string(10, '?'), ConfigFile(folder, "Pakelo.his"));
    EXPECT_EQ(DefaultKeyFileBytes(), ConfigFile(folder, "Pakelo.key"));
    const char layout[] = {20, 0, 1, 2, 0, 4, 5, 6, 7, 0, 9, 10, 0, 12, 13, 0, 15, 16, 0, 18, 0};
    EXPECT_EQ(std::string(layout, sizeof layout), ConfigFile(folder, "Pakelo.tob"))
        << "twenty positions, every separator as 0";
}

TEST(ConfigFilesSession, StoredFilesAreUsedAndKeptAcrossARun) {
    std::string folder = MakeScratchFolder("session_stored");
    CreateDirectoryA((folder + "config").c_str(), nullptr);
    std::string keys = DefaultKeyFileBytes();
    keys.replace(5 * 6, 6, KeyRecordBytes(0x01, VK_F6, IDM_EXIT));  // Exit on F6 instead of Esc.
    const std::string layout("\x05\x07\x00\x01\x04\x12", 6);
    const std::string history = folder + "a.lzh?" + folder + "b.zip?????????";
    ASSERT_TRUE(WriteWholeFile(folder + "config\\Pakelo.key", keys));
    ASSERT_TRUE(WriteWholeFile(folder + "config\\Pakelo.tob", layout));
    ASSERT_TRUE(WriteWholeFile(folder + "config\\Pakelo.his", history));

    PakeloSession pakelo;
    ASSERT_EQ(StartupContinues, pakelo.Start(folder));
    HWND window = pakelo.window();
    EXPECT_EQ((std::vector<int>{IDM_TEST_ARCHIVE, 0, IDM_OPEN_ARCHIVE, IDM_EXTRACT_ALL, IDM_HOME_PAGE}),
              ToolbarCommandsOf(window));
    HMENU historyMenu = GetSubMenu(GetSubMenu(GetMenu(window), 0), SYSTEM_MENU_HISTORY_POSITION);
    EXPECT_EQ(4, GetMenuItemCount(historyMenu)) << "two entries, separator, clear";

    EXPECT_FALSE(TranslatesKey(window, VK_ESCAPE)) << "Esc is no longer bound";
    EXPECT_TRUE(TranslatesKey(window, VK_F6));
    EXPECT_TRUE(WaitFor([] { return QuitMessageSeen(); }, 5000)) << "F6 sent the exit command";
    EXPECT_EQ(1, pakelo.Close());

    EXPECT_EQ(keys, ConfigFile(folder, "Pakelo.key"));
    EXPECT_EQ(layout, ConfigFile(folder, "Pakelo.tob"));
    EXPECT_EQ(history, ConfigFile(folder, "Pakelo.his"));
}

}  // namespace

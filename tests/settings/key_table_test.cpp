// "Pakelo.key": the 96-byte layout, its defaults, short files, and the
// accelerator table built from it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/text.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/key_table.h"
#include "settings/settings.h"
#include "tests/settings/settings_test_support.h"
#include "tests/support/test_paths.h"

namespace {

std::string KeyTableBytes() { return std::string((const char*)KeyTable, sizeof KeyTable); }

TEST(KeyFile, MissingFileGivesTheDefaultsAndSavesThemByteForByte) {
    std::string folder = UseScratchConfigFolder("key_table_defaults");
    memset(KeyTable, 0xEE, sizeof KeyTable);
    LoadKeyTable();
    ASSERT_EQ(96u, DefaultKeyFileBytes().size());
    EXPECT_EQ(DefaultKeyFileBytes(), KeyTableBytes());
    SaveKeyTable();
    std::string saved;
    ASSERT_TRUE(ReadWholeFile(folder + "Pakelo.key", &saved));
    EXPECT_EQ(DefaultKeyFileBytes(), saved);
}

TEST(KeyFile, RebindingRoundTrips) {
    std::string folder = UseScratchConfigFolder("key_table_round_trip");
    LoadKeyTable();
    SetKeyBinding(9, 'T', true, true, false);      // Test: Ctrl+Shift+T.
    SetKeyBinding(5, VK_F5, false, false, false);  // Exit: F5.
    SetKeyBinding(0, 0, true, false, false);       // Open: "なし".
    SetKeyBinding(16, 'Q', true, false, false);    // No such record: ignored.
    SaveKeyTable();

    std::string expected = DefaultKeyFileBytes();
    expected.replace(9 * 6, 6, KeyRecordBytes(0x0D, 'T', IDM_TEST_ARCHIVE));
    expected.replace(5 * 6, 6, KeyRecordBytes(0x01, VK_F5, IDM_EXIT));
    expected.replace(0, 6, KeyRecordBytes(0x09, 0, IDM_OPEN_ARCHIVE));
    std::string saved;
    ASSERT_TRUE(ReadWholeFile(folder + "Pakelo.key", &saved));
    EXPECT_EQ(expected, saved);

    memset(KeyTable, 0, sizeof KeyTable);
    LoadKeyTable();
    EXPECT_EQ(expected, KeyTableBytes());
}

TEST(KeyFile, ShortAndLongFiles) {
    struct Case {
        const char* name;
        std::string contents;
        std::string expected;
    };
    std::string first = KeyRecordBytes(0x11, 'K', IDM_ABOUT);
    std::vector<Case> cases = {
        {"empty file: every record without key and command", "", std::string(96, '\0')},
        {"one record and a half", first + std::string("\x09\0\x4C", 3),
         first + std::string("\x09\0\x4C", 3) + std::string(87, '\0')},
        {"longer than 96 bytes: the rest is ignored", DefaultKeyFileBytes() + "extra bytes",
         DefaultKeyFileBytes()},
    };
    std::string folder = UseScratchConfigFolder("key_table_short");
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteWholeFile(folder + "Pakelo.key", c.contents)) << c.name;
        memset(KeyTable, 0xEE, sizeof KeyTable);
        LoadKeyTable();
        EXPECT_EQ(c.expected, KeyTableBytes()) << c.name;
    }
}

TEST(KeyChoices, FiftyOneKeysInThePageOrder) {
    const char* letters = "QWERTYUIOPASDFGHJKLZXCVBNM";
    std::vector<uint16_t> expected = {0, 0x1B};
    for (int n = 0; n < 12; ++n) expected.push_back((uint16_t)(0x70 + n));
    for (char digit : std::string("1234567890")) expected.push_back((uint16_t)digit);
    for (const char* l = letters; *l; ++l) expected.push_back((uint16_t)*l);
    expected.push_back(0x20);
    ASSERT_EQ(51u, expected.size());
    EXPECT_EQ(expected, std::vector<uint16_t>(KeyChoiceList, KeyChoiceList + KeyChoiceCount));

    char name[64];
    KeyChoiceName(0, name, sizeof name);
    EXPECT_STREQ("なし", name);
    for (int n = 1; n < KeyChoiceCount; ++n) {
        KeyChoiceName(KeyChoiceList[n], name, sizeof name);
        EXPECT_NE('\0', name[0]) << "key choice " << n;
    }
    KeyChoiceName('Q', name, sizeof name);
    EXPECT_STREQ("Q", name);
}

// A window that records the commands the accelerator table sends it.
std::vector<int> receivedCommands;

LRESULT CALLBACK RecordingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) receivedCommands.push_back(LOWORD(wParam));
    return DefWindowProcA(window, message, wParam, lParam);
}

// Presses `key` with the modifiers held (through the thread's keyboard state,
// which the accelerator translation reads) and returns the command it sent, or 0.
int CommandForKey(HWND window, HACCEL table, UINT key, bool ctrl, bool shift, bool alt) {
    BYTE state[256] = {};
    if (ctrl) state[VK_CONTROL] = 0x80;
    if (shift) state[VK_SHIFT] = 0x80;
    if (alt) state[VK_MENU] = 0x80;
    SetKeyboardState(state);
    receivedCommands.clear();
    MSG message = {};
    message.hwnd = window;
    message.message = alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
    message.wParam = key;
    message.lParam = 1 | (MapVirtualKeyA(key, MAPVK_VK_TO_VSC) << 16) | (alt ? (1 << 29) : 0);
    int translated = TranslateAcceleratorA(window, table, &message);
    BYTE released[256] = {};
    SetKeyboardState(released);
    if (!translated) return 0;
    return receivedCommands.empty() ? -1 : receivedCommands.back();
}

TEST(KeyAccelerators, ARebindingInPakeloKeyTranslatesTheNewKey) {
    std::string folder = UseScratchConfigFolder("key_table_accelerators");
    std::string file = DefaultKeyFileBytes();
    file.replace(9 * 6, 6, KeyRecordBytes(0x0D, 'T', IDM_TEST_ARCHIVE));  // Test: Ctrl+Shift+T instead of Ctrl+V.
    file.replace(5 * 6, 6, KeyRecordBytes(0x01, VK_F5, IDM_EXIT));        // Exit: F5 instead of Esc.
    file.replace(13 * 6, 6, KeyRecordBytes(0x11, 'B', IDM_ABOUT));        // About: Alt+B.
    file.replace(0, 6, KeyRecordBytes(0x09, 0, IDM_OPEN_ARCHIVE));        // Open: no key.
    ASSERT_TRUE(WriteWholeFile(folder + "Pakelo.key", file));
    LoadKeyTable();

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = RecordingWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "KeyTableTestWindow";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowA("KeyTableTestWindow", "keys", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(nullptr, window);

    RebuildKeyAccelerators();
    ASSERT_NE(nullptr, KeyAccelerators);
    struct Press {
        const char* name;
        UINT key;
        bool ctrl, shift, alt;
        int command;  // 0: the key must not translate.
    };
    const Press presses[] = {
        {"Ctrl+Shift+T sends test", 'T', true, true, false, IDM_TEST_ARCHIVE},
        {"Ctrl+T alone is not bound", 'T', true, false, false, 0},
        {"Ctrl+V no longer sends test", 'V', true, false, false, 0},
        {"F5 sends exit", VK_F5, false, false, false, IDM_EXIT},
        {"Esc no longer sends exit", VK_ESCAPE, false, false, false, 0},
        {"Alt+B sends about", 'B', false, false, true, IDM_ABOUT},
        {"Ctrl+O of the unbound record does nothing", 'O', true, false, false, 0},
        {"an untouched default still works: Ctrl+Q", 'Q', true, false, false, IDM_MAIN_SETTINGS},
    };
    for (const Press& p : presses)
        EXPECT_EQ(p.command, CommandForKey(window, KeyAccelerators, p.key, p.ctrl, p.shift, p.alt)) << p.name;

    // A change on the key page takes effect as soon as the table is rebuilt.
    SetKeyBinding(9, 'V', true, false, false);
    EXPECT_EQ(0, CommandForKey(window, KeyAccelerators, 'V', true, false, false)) << "before the rebuild";
    RebuildKeyAccelerators();
    EXPECT_EQ(IDM_TEST_ARCHIVE, CommandForKey(window, KeyAccelerators, 'V', true, false, false)) << "after the rebuild";

    DestroyKeyAccelerators();
    EXPECT_EQ(nullptr, KeyAccelerators);
    DestroyWindow(window);
}

}  // namespace

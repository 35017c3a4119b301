#include "settings/key_table.h"

#include <cstring>

#include "common/text.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/config_file_io.h"

static const char KeyFileName[] = "Pakelo.key";

KeyRecord KeyTable[KeyRecordCount];
HACCEL KeyAccelerators = nullptr;

constexpr uint8_t CtrlKey = KeyFlagVirtual | KeyFlagCtrl;

const KeyRecord DefaultKeyTable[KeyRecordCount] = {
    {CtrlKey, 0, 'O', IDM_OPEN_ARCHIVE},
    {CtrlKey, 0, 'F', IDM_COMPRESS_FILES},
    {CtrlKey, 0, 'D', IDM_COMPRESS_FOLDER},
    {CtrlKey, 0, VK_F4, IDM_CLOSE_ARCHIVE},
    {CtrlKey, 0, 'S', IDM_START_SETUP},
    {KeyFlagVirtual, 0, VK_ESCAPE, IDM_EXIT},
    {CtrlKey, 0, 'Z', IDM_EXTRACT_ALL},
    {CtrlKey, 0, 'X', IDM_MAKE_SFX},
    {CtrlKey, 0, 'C', IDM_RECOMPRESS},
    {CtrlKey, 0, 'V', IDM_TEST_ARCHIVE},
    {CtrlKey, 0, 'Q', IDM_MAIN_SETTINGS},
    {CtrlKey, 0, 'W', IDM_ARCHIVE_SETTINGS},
    {KeyFlagVirtual, 0, VK_F1, IDM_HELP},
    {CtrlKey, 0, VK_SPACE, IDM_ABOUT},
    {CtrlKey, 0, '1', IDM_HOME_PAGE},
    {CtrlKey, 0, 'A', IDM_SELECT_ALL},
};

const char* const KeyCommandTexts[KeyRecordCount] = {
    "書庫を開く",       "ファイルを圧縮",   "フォルダを圧縮", "書庫を閉じる",
    "インストロ起動",   "終了",             "解凍・展開",     "自己解凍作成",
    "再圧縮",           "検査",             "Pakelo本体の設定", "各書庫の詳細設定",
    "ヘルプ起動",       "バージョン情報",   "作者のHomePageへ", "すべて選択(リスト)",
};

const uint16_t KeyChoiceList[KeyChoiceCount] = {
    0,       VK_ESCAPE, VK_F1,  VK_F2, VK_F3, VK_F4, VK_F5, VK_F6, VK_F7, VK_F8, VK_F9,
    VK_F10,  VK_F11,    VK_F12, '1',   '2',   '3',   '4',   '5',   '6',   '7',   '8',
    '9',     '0',       'Q',    'W',   'E',   'R',   'T',   'Y',   'U',   'I',   'O',
    'P',     'A',       'S',    'D',   'F',   'G',   'H',   'J',   'K',   'L',   'Z',
    'X',     'C',       'V',    'B',   'N',   'M',   VK_SPACE,
};

void KeyChoiceName(uint16_t virtualKey, char* destination, size_t capacity) {
    if (capacity == 0) return;
    destination[0] = '\0';
    if (virtualKey == 0) {
        CopyText(destination, capacity, "なし");
        return;
    }
    // The layout names keys by scan code, which sits in bits 16 to 23 of the lParam.
    LONG scanCode = (LONG)MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC);
    int capacityInt = capacity > 0x7FFFFFFF ? 0x7FFFFFFF : (int)capacity;
    if (GetKeyNameTextA(scanCode << 16, destination, capacityInt) <= 0)
        FormatText(destination, capacity, "0x%02X", virtualKey);
}

void LoadKeyTable() {
    KeyRecord read[KeyRecordCount] = {};
    long got = ReadConfigFile(KeyFileName, read, sizeof read);
    if (got < 0) {
        memcpy(KeyTable, DefaultKeyTable, sizeof KeyTable);
        return;
    }
    // A short file overwrites only the bytes it has; the rest stay 0 (no key).
    memcpy(KeyTable, read, sizeof KeyTable);
}

void SaveKeyTable() { ReplaceConfigFile(KeyFileName, KeyTable, sizeof KeyTable); }

void SetKeyBinding(int record, uint16_t virtualKey, bool ctrl, bool shift, bool alt) {
    if (record < 0 || record >= KeyRecordCount) return;
    uint8_t flags = KeyFlagVirtual;
    if (ctrl) flags |= KeyFlagCtrl;
    if (shift) flags |= KeyFlagShift;
    if (alt) flags |= KeyFlagAlt;
    KeyTable[record].flags = flags;
    KeyTable[record].key = virtualKey;
}

HACCEL CreateKeyAccelerators() {
    ACCEL entries[KeyRecordCount];
    int count = 0;
    for (const KeyRecord& record : KeyTable) {
        if (record.key == 0) continue;
        entries[count].fVirt = record.flags;
        entries[count].key = record.key;
        entries[count].cmd = record.command;
        ++count;
    }
    if (count == 0) return nullptr;
    return CreateAcceleratorTableA(entries, count);
}

void DestroyKeyAccelerators() {
    if (KeyAccelerators) DestroyAcceleratorTable(KeyAccelerators);
    KeyAccelerators = nullptr;
}

void RebuildKeyAccelerators() {
    DestroyKeyAccelerators();
    KeyAccelerators = CreateKeyAccelerators();
}

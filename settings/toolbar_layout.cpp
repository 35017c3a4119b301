#include "settings/toolbar_layout.h"

#include "resources/pakelo/resource_ids.h"
#include "settings/config_file_io.h"

static const char ToolbarFileName[] = "Pakelo.tob";

#define SEPARATOR {0, 0, TBSTATE_ENABLED, BTNS_SEP, {0}, 0, 0}
#define BUTTON(image, command, state, style) {image, command, state, style, {0}, 0, image}

const TBBUTTON ToolbarButtonTable[ToolbarButtonCount] = {
    SEPARATOR,
    BUTTON(0, IDM_OPEN_ARCHIVE, TBSTATE_ENABLED, BTNS_BUTTON),
    BUTTON(1, IDM_CLOSE_ARCHIVE, 0, BTNS_BUTTON),
    SEPARATOR,
    BUTTON(4, IDM_EXTRACT_ALL, 0, BTNS_DROPDOWN),
    BUTTON(5, IDM_MAKE_SFX, 0, BTNS_BUTTON),
    BUTTON(6, IDM_RECOMPRESS, 0, BTNS_BUTTON),
    BUTTON(7, IDM_TEST_ARCHIVE, 0, BTNS_BUTTON),
    SEPARATOR,
    BUTTON(2, IDM_COMPRESS_FILES, TBSTATE_ENABLED, BTNS_BUTTON),
    BUTTON(3, IDM_COMPRESS_FOLDER, TBSTATE_ENABLED, BTNS_BUTTON),
    SEPARATOR,
    BUTTON(8, IDM_MAIN_SETTINGS, TBSTATE_ENABLED, BTNS_BUTTON),
    BUTTON(9, IDM_ARCHIVE_SETTINGS, TBSTATE_ENABLED, BTNS_BUTTON),
    SEPARATOR,
    BUTTON(10, IDM_HELP, TBSTATE_ENABLED, BTNS_BUTTON),
    BUTTON(11, IDM_ABOUT, TBSTATE_ENABLED, BTNS_BUTTON),
    SEPARATOR,
    BUTTON(12, IDM_HOME_PAGE, TBSTATE_ENABLED, BTNS_BUTTON),
    SEPARATOR,
};

#undef SEPARATOR
#undef BUTTON

const char* const ToolbarTexts[ToolbarImageCount] = {
    "開く", "閉じる", "圧縮", "圧縮", "解凍", "自己解", "再圧縮",
    "検査", "本体設", "書庫設", "ヘルプ", "情報", "作者家",
};

void DefaultToolbarLayout(ToolbarLayout* layout) {
    layout->count = ToolbarButtonCount;
    for (int n = 0; n < ToolbarButtonCount; ++n) layout->positions[n] = (uint8_t)n;
}

static bool IsSeparator(int position) { return ToolbarButtonTable[position].fsStyle & BTNS_SEP; }

void ParseToolbarLayout(const uint8_t* bytes, size_t size, ToolbarLayout* layout) {
    if (size == 0) {
        DefaultToolbarLayout(layout);
        return;
    }
    size_t stated = bytes[0];
    size_t present = size - 1 < stated ? size - 1 : stated;
    bool placed[ToolbarButtonCount] = {};
    layout->count = 0;
    for (size_t n = 0; n < present; ++n) {
        uint8_t position = bytes[1 + n];
        if (position >= ToolbarButtonCount) continue;
        if (!IsSeparator(position)) {
            if (placed[position]) continue;
            placed[position] = true;
        }
        layout->positions[layout->count++] = position;
    }
}

int ToolbarPositionOfCommand(int command) {
    for (int n = 0; n < ToolbarButtonCount; ++n)
        if (ToolbarButtonTable[n].idCommand == command) return n;
    return -1;
}

size_t BuildToolbarLayoutFile(const int* commands, int count,
                              uint8_t (&bytes)[1 + ToolbarLayoutCapacity]) {
    int kept = 0;
    for (int n = 0; n < count && kept < ToolbarLayoutCapacity; ++n) {
        int position = ToolbarPositionOfCommand(commands[n]);
        if (position >= 0) bytes[1 + kept++] = (uint8_t)position;
    }
    bytes[0] = (uint8_t)kept;
    return 1 + (size_t)kept;
}

void LoadToolbarLayout(ToolbarLayout* layout) {
    uint8_t bytes[1 + ToolbarLayoutCapacity];
    long got = ReadConfigFile(ToolbarFileName, bytes, sizeof bytes);
    if (got < 0) {
        DefaultToolbarLayout(layout);
        return;
    }
    ParseToolbarLayout(bytes, (size_t)got, layout);
}

void SaveToolbarLayoutFile(const int* commands, int count) {
    uint8_t bytes[1 + ToolbarLayoutCapacity];
    size_t size = BuildToolbarLayoutFile(commands, count, bytes);
    ReplaceConfigFile(ToolbarFileName, bytes, size);
}

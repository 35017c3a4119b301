#include "app/history_menu.h"

#include "archive/current_archive.h"
#include "common/text.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/history_file.h"

int (*HistoryArchiveOpener)(HWND owner, const char* path) = OpenArchive;

static HMENU rememberedMenuBar = nullptr;

// The history pop-up: fifth item of "システム(&S)", the menu bar's first pop-up.
static HMENU HistoryPopup(HMENU menuBar) {
    if (!menuBar || !IsMenu(menuBar)) return nullptr;
    HMENU systemMenu = GetSubMenu(menuBar, 0);
    return systemMenu ? GetSubMenu(systemMenu, SYSTEM_MENU_HISTORY_POSITION) : nullptr;
}

// Menus take '&' as the mark of the underlined key; a path shows it doubled.
static void MenuTextOfPath(const char* path, char* text, size_t capacity) {
    text[0] = '\0';
    size_t used = 0;
    for (const char* next = path; *next && used + 3 < capacity; ++next) {
        if (*next == '&') text[used++] = '&';
        text[used++] = *next;
    }
    text[used] = '\0';
}

void RebuildHistoryMenu(HMENU menuBar) {
    rememberedMenuBar = menuBar;
    // From now on every change of the list refills the pop-up.
    HistoryChanged = static_cast<void (*)()>(RebuildHistoryMenu);
    RebuildHistoryMenu();
}

void RebuildHistoryMenu() {
    HMENU popup = HistoryPopup(rememberedMenuBar);
    if (!popup) return;
    while (GetMenuItemCount(popup) > 0) DeleteMenu(popup, 0, MF_BYPOSITION);
    int shown = HistoryShownCount();
    for (int n = 0; n < shown; ++n) {
        char text[2 * HistoryEntryCapacity];
        MenuTextOfPath(HistoryList[n], text, sizeof text);
        AppendMenuA(popup, MF_STRING, IDM_HISTORY_FIRST + n, text);
    }
    if (shown > 0) {
        AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(popup, MF_STRING, IDM_HISTORY_CLEAR, "履歴をクリア");
    }
}

int HistoryCommand(HWND owner, int entry) {
    if (entry < 0 || entry >= HistoryShownCount()) return 0;
    // Opening the archive moves its entry to the top, so work on a copy.
    char path[HistoryEntryCapacity];
    CopyText(path, HistoryList[entry]);
    if (HistoryArchiveOpener && HistoryArchiveOpener(owner, path)) return 1;
    MessageBoxA(owner, "ファイルが見つかりませんでした", "お知らせ", MB_OK | MB_ICONINFORMATION);
    // The list may have changed while the message was shown (a second start can
    // open an archive meanwhile), so the entry is looked up again by its path.
    if (SameHistoryPath(HistoryList[entry], path)) {
        RemoveFromHistory(entry);
        return 0;
    }
    for (int n = 0; n < HistoryEntryCount; ++n) {
        if (SameHistoryPath(HistoryList[n], path)) {
            RemoveFromHistory(n);
            break;
        }
    }
    return 0;
}

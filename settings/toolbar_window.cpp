// The toolbar: twenty entries (buttons and separators) over a strip of
// thirteen pictures; the extract button has a drop-down arrow.
#include "settings/toolbar_window.h"

#include <commctrl.h>

#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"

static const int PictureSize = 16;
static const int PictureCount = 13;
static const COLORREF PictureTransparent = RGB(255, 0, 255);

#define TOOLBAR_SEPARATOR {0, 0, TBSTATE_ENABLED, BTNS_SEP, {0}, 0, 0}
#define TOOLBAR_BUTTON(image, command, state, style) {image, command, state, style, {0}, 0, image}
static const TBBUTTON ToolbarButtons[] = {
    TOOLBAR_SEPARATOR,
    TOOLBAR_BUTTON(0, IDM_OPEN_ARCHIVE, TBSTATE_ENABLED, BTNS_BUTTON),
    TOOLBAR_BUTTON(1, IDM_CLOSE_ARCHIVE, 0, BTNS_BUTTON),
    TOOLBAR_SEPARATOR,
    TOOLBAR_BUTTON(4, IDM_EXTRACT_ALL, 0, BTNS_DROPDOWN),
    TOOLBAR_BUTTON(5, IDM_MAKE_SFX, 0, BTNS_BUTTON),
    TOOLBAR_BUTTON(6, IDM_RECOMPRESS, 0, BTNS_BUTTON),
    TOOLBAR_BUTTON(7, IDM_TEST_ARCHIVE, 0, BTNS_BUTTON),
    TOOLBAR_SEPARATOR,
    TOOLBAR_BUTTON(2, IDM_COMPRESS_FILES, TBSTATE_ENABLED, BTNS_BUTTON),
    TOOLBAR_BUTTON(3, IDM_COMPRESS_FOLDER, TBSTATE_ENABLED, BTNS_BUTTON),
    TOOLBAR_SEPARATOR,
    TOOLBAR_BUTTON(8, IDM_MAIN_SETTINGS, TBSTATE_ENABLED, BTNS_BUTTON),
    TOOLBAR_BUTTON(9, IDM_ARCHIVE_SETTINGS, TBSTATE_ENABLED, BTNS_BUTTON),
    TOOLBAR_SEPARATOR,
    TOOLBAR_BUTTON(10, IDM_HELP, TBSTATE_ENABLED, BTNS_BUTTON),
    TOOLBAR_BUTTON(11, IDM_ABOUT, TBSTATE_ENABLED, BTNS_BUTTON),
    TOOLBAR_SEPARATOR,
    TOOLBAR_BUTTON(12, IDM_HOME_PAGE, TBSTATE_ENABLED, BTNS_BUTTON),
    TOOLBAR_SEPARATOR,
};
static const int ToolbarEntryCount = sizeof ToolbarButtons / sizeof ToolbarButtons[0];
static_assert(ToolbarEntryCount == 20, "the toolbar has twenty entries");

// The labels in picture order (so "圧縮" twice: files and folder).
static const char* const ToolbarLabels[PictureCount] = {"開く",   "閉じる", "圧縮",   "圧縮", "解凍",
                                                        "自己解", "再圧縮", "検査",   "本体設", "書庫設",
                                                        "ヘルプ", "情報",   "作者家"};

// The image list lives as long as the toolbar: the toolbar does not destroy it.
static HIMAGELIST ToolbarPictures = nullptr;

static HIMAGELIST LoadToolbarPictures(HINSTANCE instance) {
    if (ToolbarPictures) return ToolbarPictures;
    HBITMAP strip = (HBITMAP)LoadImageA(instance, MAKEINTRESOURCEA(IDB_TOOLBAR), IMAGE_BITMAP, 0, 0,
                                        LR_CREATEDIBSECTION);
    if (!strip) return nullptr;
    ToolbarPictures = ImageList_Create(PictureSize, PictureSize, ILC_COLOR24 | ILC_MASK, PictureCount, 0);
    ImageList_AddMasked(ToolbarPictures, strip, PictureTransparent);
    DeleteObject(strip);
    return ToolbarPictures;
}

HWND CreateToolbar(HWND mainWindow) {
    HINSTANCE instance = (HINSTANCE)GetWindowLongPtrA(mainWindow, GWLP_HINSTANCE);
    const ViewSettingsBlock& view = Settings.ViewSettings;
    DWORD style = WS_CHILD | TBSTYLE_TOOLTIPS | TBSTYLE_ALTDRAG | CCS_ADJUSTABLE;
    if (view.ShowToolbar == 1) style |= WS_VISIBLE;
    HWND toolbar = CreateWindowExA(0, TOOLBARCLASSNAMEA, "", style, 0, 0, 0, 0, mainWindow,
                                   (HMENU)(INT_PTR)IDC_TOOLBAR, instance, nullptr);
    if (!toolbar) return nullptr;
    SendMessageA(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageA(toolbar, TB_SETBITMAPSIZE, 0, MAKELPARAM(PictureSize, PictureSize));
    SendMessageA(toolbar, TB_SETIMAGELIST, 0, (LPARAM)LoadToolbarPictures(instance));
    if (view.ToolbarText == 1) {
        for (const char* label : ToolbarLabels) {
            // TB_ADDSTRING takes a list ended by two zeros.
            char text[16] = {};
            lstrcpynA(text, label, sizeof text - 1);
            SendMessageA(toolbar, TB_ADDSTRINGA, 0, (LPARAM)text);
        }
    }
    TBBUTTON buttons[ToolbarEntryCount];
    for (int i = 0; i < ToolbarEntryCount; ++i) {
        buttons[i] = ToolbarButtons[i];
        if (view.ToolbarText != 1) buttons[i].iString = -1;
    }
    SendMessageA(toolbar, TB_ADDBUTTONSA, ToolbarEntryCount, (LPARAM)buttons);
    SendMessageA(toolbar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
    SetToolbarFlat(mainWindow, view.FlatToolbar);
    SendMessageA(toolbar, TB_AUTOSIZE, 0, 0);
    return toolbar;
}

void SetToolbarFlat(HWND mainWindow, int flat) {
    HWND toolbar = GetDlgItem(mainWindow, IDC_TOOLBAR);
    if (!toolbar) return;
    LONG_PTR style = GetWindowLongPtrA(toolbar, GWL_STYLE);
    style = flat ? (style | TBSTYLE_FLAT) : (style & ~(LONG_PTR)TBSTYLE_FLAT);
    SetWindowLongPtrA(toolbar, GWL_STYLE, style);
    InvalidateRect(toolbar, nullptr, TRUE);
}

// The buttons are always the full table, so there is no layout to keep.
void SaveToolbarLayout(HWND) {}

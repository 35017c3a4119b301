#include "ui/toolbar_window.h"

#include "common/text.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "settings/toolbar_layout.h"

static const int ImageSize = 16;
static const COLORREF TransparentColour = RGB(255, 0, 255);

// The thirteen pictures, made once: a toolbar does not own its image list, and
// every toolbar of the process shows the same pictures, so the list lives as long
// as the process.
static HIMAGELIST ToolbarImages(HINSTANCE instance) {
    static HIMAGELIST images = nullptr;
    if (!images) {
        // The picture strip paints its background magenta; the image list masks it.
        images = ImageList_LoadImageA(instance, MAKEINTRESOURCEA(IDB_TOOLBAR), ImageSize, 0,
                                      TransparentColour, IMAGE_BITMAP, LR_CREATEDIBSECTION);
    }
    return images;
}

static HWND ToolbarOf(HWND mainWindow) { return GetDlgItem(mainWindow, IDC_TOOLBAR); }

static void AddButtons(HWND toolbar, const TBBUTTON* buttons, int count) {
    if (count > 0) SendMessageA(toolbar, TB_ADDBUTTONSA, (WPARAM)count, (LPARAM)buttons);
}

HWND CreateToolbar(HWND mainWindow) {
    ToolbarLayout layout;
    LoadToolbarLayout(&layout);
    TBBUTTON buttons[ToolbarLayoutCapacity];
    for (int n = 0; n < layout.count; ++n) buttons[n] = ToolbarButtonTable[layout.positions[n]];

    HINSTANCE instance = GetModuleHandleA(nullptr);
    DWORD style = WS_CHILD | TBSTYLE_TOOLTIPS | TBSTYLE_ALTDRAG | CCS_ADJUSTABLE;
    if (Settings.ViewSettings.ShowToolbar == 1) style |= WS_VISIBLE;
    HWND toolbar = CreateWindowExA(0, TOOLBARCLASSNAMEA, nullptr, style, 0, 0, 0, 0, mainWindow,
                                   (HMENU)(INT_PTR)IDC_TOOLBAR, instance, nullptr);
    if (!toolbar) return nullptr;
    SendMessageA(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageA(toolbar, TB_SETBITMAPSIZE, 0, MAKELPARAM(ImageSize, ImageSize));
    SendMessageA(toolbar, TB_SETBUTTONSIZE, 0, MAKELPARAM(ImageSize, ImageSize));

    SendMessageA(toolbar, TB_SETIMAGELIST, 0, (LPARAM)ToolbarImages(instance));

    if (Settings.ViewSettings.ToolbarText == 1) {
        // One text per message: TB_ADDSTRING takes a list ended by an empty string.
        for (const char* text : ToolbarTexts) {
            char entry[32] = {};
            CopyText(entry, sizeof entry - 1, text);
            SendMessageA(toolbar, TB_ADDSTRINGA, 0, (LPARAM)entry);
        }
    }
    AddButtons(toolbar, buttons, layout.count);
    SendMessageA(toolbar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
    SetToolbarFlat(mainWindow, Settings.ViewSettings.FlatToolbar);
    SendMessageA(toolbar, TB_AUTOSIZE, 0, 0);
    return toolbar;
}

void SetToolbarFlat(HWND mainWindow, int flat) {
    HWND toolbar = ToolbarOf(mainWindow);
    if (!toolbar) return;
    LONG_PTR style = GetWindowLongPtrA(toolbar, GWL_STYLE);
    style = flat ? (style | TBSTYLE_FLAT) : (style & ~(LONG_PTR)TBSTYLE_FLAT);
    SetWindowLongPtrA(toolbar, GWL_STYLE, style);
    InvalidateRect(toolbar, nullptr, TRUE);
}

void SaveToolbarLayout(HWND mainWindow) {
    HWND toolbar = ToolbarOf(mainWindow);
    if (!toolbar) return;
    int count = (int)SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0);
    if (count < 0) count = 0;
    if (count > ToolbarLayoutCapacity) count = ToolbarLayoutCapacity;
    int commands[ToolbarLayoutCapacity];
    int kept = 0;
    for (int n = 0; n < count; ++n) {
        TBBUTTON button = {};
        if (SendMessageA(toolbar, TB_GETBUTTON, (WPARAM)n, (LPARAM)&button))
            commands[kept++] = (button.fsStyle & BTNS_SEP) ? 0 : button.idCommand;
    }
    SaveToolbarLayoutFile(commands, kept);
}

static void CheckMenuCommand(HWND mainWindow, int command, bool checked) {
    HMENU menu = GetMenu(mainWindow);
    if (menu) CheckMenuItem(menu, (UINT)command, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void ToggleToolbarShown(HWND mainWindow) {
    uint8_t& shown = Settings.ViewSettings.ShowToolbar;
    shown = shown == 1 ? 0 : 1;
    CheckMenuCommand(mainWindow, IDM_SHOW_TOOLBAR, shown == 1);
    HMENU menu = GetMenu(mainWindow);
    if (menu) EnableMenuItem(menu, IDM_FLAT_TOOLBAR, MF_BYCOMMAND | (shown == 1 ? MF_ENABLED : MF_GRAYED));
    HWND toolbar = ToolbarOf(mainWindow);
    if (toolbar) ShowWindow(toolbar, shown == 1 ? SW_SHOW : SW_HIDE);
}

void ToggleFlatToolbar(HWND mainWindow) {
    uint8_t& flat = Settings.ViewSettings.FlatToolbar;
    flat = flat == 1 ? 0 : 1;
    CheckMenuCommand(mainWindow, IDM_FLAT_TOOLBAR, flat == 1);
    SetToolbarFlat(mainWindow, flat);
}

void ToggleToolbarText(HWND mainWindow) {
    uint8_t& text = Settings.ViewSettings.ToolbarText;
    text = text == 1 ? 0 : 1;
    MessageBoxA(mainWindow, "現在、このオプションは次回起動時から有効となります", "お詫び",
                MB_OK | MB_ICONINFORMATION);
}

void CustomizeToolbar(HWND mainWindow) {
    HWND toolbar = ToolbarOf(mainWindow);
    if (toolbar) SendMessageA(toolbar, TB_CUSTOMIZE, 0, 0);
}

void ResetToolbar(HWND toolbar) {
    while (SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0) > 0)
        if (!SendMessageA(toolbar, TB_DELETEBUTTON, 0, 0)) break;
    AddButtons(toolbar, ToolbarButtonTable, ToolbarButtonCount);
}

// The text of the main menu's item with the command, or an empty text.
static void MenuTextOfCommand(HWND mainWindow, int command, char* text, int capacity) {
    text[0] = '\0';
    HMENU menu = GetMenu(mainWindow);
    if (menu && command != 0 && GetMenuStringA(menu, (UINT)command, text, capacity, MF_BYCOMMAND) <= 0)
        text[0] = '\0';
}

static void ShowExtractDropDown(HWND mainWindow, HWND toolbar, int command) {
    RECT button;
    if (!SendMessageA(toolbar, TB_GETRECT, (WPARAM)command, (LPARAM)&button)) return;
    MapWindowPoints(toolbar, HWND_DESKTOP, (POINT*)&button, 2);
    HMENU menus = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDM_CONTEXT_MENUS));
    if (!menus) return;
    HMENU popup = GetSubMenu(menus, CONTEXT_MENU_EXTRACT_DROPDOWN);
    if (popup) {
        // The button's tooltip would otherwise come up over the menu while it
        // is open: the pointer rests on the button all the while.
        // A tip already on show is taken down as well: it sits just below the
        // pointer, where the menu's first item comes.
        HWND tooltips = (HWND)SendMessageA(toolbar, TB_GETTOOLTIPS, 0, 0);
        if (tooltips) {
            SendMessageA(tooltips, TTM_POP, 0, 0);
            SendMessageA(tooltips, TTM_ACTIVATE, FALSE, 0);
            ShowWindow(tooltips, SW_HIDE);
        }
        // Below the button, without covering it.
        TPMPARAMS place = {sizeof place, button};
        TrackPopupMenuEx(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON | TPM_VERTICAL,
                         button.left, button.bottom, mainWindow, &place);
        if (tooltips) SendMessageA(tooltips, TTM_ACTIVATE, TRUE, 0);
    }
    DestroyMenu(menus);
}

// Fills a customise-dialog question for table entry iItem; false ends the list.
template <typename NmToolbar, typename Char>
static bool AnswerButtonInfo(HWND mainWindow, NmToolbar* info, Char* text) {
    if (info->iItem < 0 || info->iItem >= ToolbarButtonCount) return false;
    info->tbButton = ToolbarButtonTable[info->iItem];
    if (text && info->cchText > 0) {
        char menuText[256];
        MenuTextOfCommand(mainWindow, info->tbButton.idCommand, menuText, sizeof menuText);
        if constexpr (sizeof(Char) == 1) {
            CopyText(text, (size_t)info->cchText, menuText);
        } else {
            if (MultiByteToWideChar(CP_ACP, 0, menuText, -1, text, info->cchText) == 0)
                text[info->cchText - 1] = 0;
        }
    }
    return true;
}

static bool AnswerTooltip(HWND mainWindow, NMHDR* header) {
    static char text[256];
    static WCHAR wideText[256];
    MenuTextOfCommand(mainWindow, (int)header->idFrom, text, sizeof text);
    if (header->code == TTN_GETDISPINFOA) {
        NMTTDISPINFOA* info = (NMTTDISPINFOA*)header;
        info->hinst = nullptr;
        info->lpszText = text;
    } else {
        NMTTDISPINFOW* info = (NMTTDISPINFOW*)header;
        if (MultiByteToWideChar(CP_ACP, 0, text, -1, wideText, 256) == 0) wideText[0] = 0;
        info->hinst = nullptr;
        info->lpszText = wideText;
    }
    return true;
}

bool HandleToolbarNotify(HWND mainWindow, NMHDR* header, LRESULT* result) {
    HWND toolbar = ToolbarOf(mainWindow);
    if (!toolbar || !header) return false;
    *result = 0;
    if (header->code == TTN_GETDISPINFOA || header->code == TTN_GETDISPINFOW) {
        HWND tooltips = (HWND)SendMessageA(toolbar, TB_GETTOOLTIPS, 0, 0);
        if (!tooltips || header->hwndFrom != tooltips) return false;
        return AnswerTooltip(mainWindow, header);
    }
    if (header->hwndFrom != toolbar) return false;
    switch (header->code) {
    case TBN_DROPDOWN: {
        NMTOOLBARA* info = (NMTOOLBARA*)header;
        if (info->iItem == IDM_EXTRACT_ALL) ShowExtractDropDown(mainWindow, toolbar, info->iItem);
        *result = TBDDRET_DEFAULT;
        return true;
    }
    case TBN_QUERYINSERT:
    case TBN_QUERYDELETE:
        *result = TRUE;  // Every button may be inserted anywhere and deleted.
        return true;
    case TBN_GETBUTTONINFOA: {
        NMTOOLBARA* info = (NMTOOLBARA*)header;
        *result = AnswerButtonInfo(mainWindow, info, info->pszText);
        return true;
    }
    case TBN_GETBUTTONINFOW: {
        NMTOOLBARW* info = (NMTOOLBARW*)header;
        *result = AnswerButtonInfo(mainWindow, info, info->pszText);
        return true;
    }
    case TBN_RESET:
        ResetToolbar(toolbar);
        return true;
    default:
        return false;
    }
}

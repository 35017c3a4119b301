// The "送る" pop-up: the SendTo folder walked into owner-drawn items with the
// targets' small shell icons.
#include "app/send_to_menu.h"

#include <shellapi.h>
#include <shlobj.h>

#include <cstring>

#include "common/path_utils.h"
#include "common/text.h"
#include "resources/pakelo/resource_ids.h"

SendToTargetTable SendToTargets;

static bool IsDirectory(const WIN32_FIND_DATAA& found) {
    return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// `subMenus` counts the sub-pop-ups of this menu: they stay ahead of its files.
int FillSendToMenu(HMENU menu, const char* folder, SendToTargetTable* targets) {
    char pattern[MAX_PATH];
    if (!FormatText(pattern, sizeof pattern, "%s\\*.*", folder)) return targets->count;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return targets->count;
    int subMenus = 0;
    do {
        if (targets->count >= SendToTargetCapacity) break;
        if (found.cFileName[0] == '.') continue;
        char path[MAX_PATH];
        if (!FormatText(path, sizeof path, "%s\\%s", folder, found.cFileName)) continue;  // Too long to keep.
        if (IsDirectory(found)) {
            HMENU subMenu = CreatePopupMenu();
            if (!subMenu) continue;
            InsertMenuA(menu, (UINT)subMenus, MF_BYPOSITION | MF_POPUP | MF_STRING, (UINT_PTR)subMenu,
                        found.cFileName);
            ++subMenus;
            FillSendToMenu(subMenu, path, targets);
        } else {
            int n = targets->count;
            CopyText(targets->paths[n], path);
            AppendMenuA(menu, MF_OWNERDRAW, IDM_SEND_TO_FIRST + n, (LPCSTR)(UINT_PTR)n);
            targets->count = n + 1;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return targets->count;
}

void BuildSendToMenu(HMENU sendToMenu) {
    SendToTargets.count = 0;
    char folder[MAX_PATH];
    if (!sendToMenu || !SHGetSpecialFolderPathA(nullptr, folder, CSIDL_SENDTO, FALSE)) return;
    FillSendToMenu(sendToMenu, folder, &SendToTargets);
}

void SendToItemText(const char* path, char* destination, size_t capacity) {
    CopyText(destination, capacity, FileNamePart(path));
    char* point = strrchr(destination, '.');
    if (point) *point = '\0';
}

static int TargetOfCommand(UINT command) {
    int n = (int)command - IDM_SEND_TO_FIRST;
    return n >= 0 && n < SendToTargets.count ? n : -1;
}

static HFONT CreateSendToFont() {
    return CreateFontA(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "MS UI Gothic");
}

bool MeasureSendToItem(HWND window, MEASUREITEMSTRUCT* item) {
    if (item->CtlType != ODT_MENU) return false;
    int n = TargetOfCommand(item->itemID);
    if (n < 0) return false;
    char text[MAX_PATH];
    SendToItemText(SendToTargets.paths[n], text, sizeof text);
    HDC dc = GetDC(window);
    HFONT font = CreateSendToFont();
    HGDIOBJ previous = SelectObject(dc, font);
    // The width leaves out the text's last character.
    int length = (int)strlen(text);
    SIZE size = {};
    if (length > 0) GetTextExtentPoint32A(dc, text, length - 1, &size);
    SelectObject(dc, previous);
    DeleteObject(font);
    ReleaseDC(window, dc);
    item->itemWidth = (UINT)(size.cx + 30);
    item->itemHeight = 20;
    return true;
}

bool DrawSendToItem(const DRAWITEMSTRUCT* item) {
    if (item->CtlType != ODT_MENU) return false;
    int n = TargetOfCommand(item->itemID);
    if (n < 0) return false;
    const char* path = SendToTargets.paths[n];
    bool selected = (item->itemState & ODS_SELECTED) != 0;
    HDC dc = item->hDC;
    RECT rect = item->rcItem;
    FillRect(dc, &rect, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));

    SHFILEINFOA info = {};
    if (SHGetFileInfoA(path, 0, &info, sizeof info, SHGFI_ICON | SHGFI_SMALLICON) && info.hIcon) {
        DrawIconEx(dc, rect.left + 2, rect.top + 2, info.hIcon, 16, 16, 0, nullptr, DI_NORMAL);
        DestroyIcon(info.hIcon);
    }
    char text[MAX_PATH];
    SendToItemText(path, text, sizeof text);
    HFONT font = CreateSendToFont();
    HGDIOBJ previous = SelectObject(dc, font);
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColour = SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    TextOutA(dc, rect.left + 30, rect.top + 4, text, (int)strlen(text));
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    SelectObject(dc, previous);
    DeleteObject(font);
    return true;
}

#include "setup/icon_dialog.h"

#include <commdlg.h>
#include <shellapi.h>

#include "common/outside_names.h"
#include "common/text.h"
#include "resources/instoro/resource_ids.h"
#include "setup/associations.h"
#include "setup/library_state.h"

uint8_t ChosenIconFormat;

// Cells of 34 x 34 pixels, five to a column; the icon sits two pixels in.
static const int IconCell = 34;
static const int IconRows = 5;
static const int IconInset = 2;

int CountFileIcons(const char* file) {
    if (!file[0]) return 0;
    UINT count = ExtractIconExA(file, -1, nullptr, nullptr, 0);
    // Some versions answer a failure with all bits set.
    return count == UINT_MAX ? 0 : (int)count;
}

void DrawFileIcon(HDC dc, const char* file, int number, int x, int y) {
    HICON icon = nullptr;
    if (ExtractIconExA(file, number, &icon, nullptr, 1) == 0 || !icon) return;
    DrawIconEx(dc, x, y, icon, 32, 32, 0, nullptr, DI_NORMAL);
    DestroyIcon(icon);
}

// Makes the list exactly five cells high inside its frame and scroll bar, so
// that the icons run down columns of five.
static void FitIconList(HWND list) {
    RECT window, client;
    GetWindowRect(list, &window);
    GetClientRect(list, &client);
    int frame = (window.bottom - window.top) - client.bottom;
    SetWindowPos(list, nullptr, 0, 0, window.right - window.left, IconCell * IconRows + frame,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The edit field names the file; the list gets one item per icon of it.
static void FillIconList(HWND dialog, const char* file) {
    SetDlgItemTextA(dialog, IDC_ICON_FILE, file);
    HWND list = GetDlgItem(dialog, IDC_ICON_LIST);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    int count = CountFileIcons(file);
    for (int i = 0; i < count; i++) SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)i);
    EnableWindow(GetDlgItem(dialog, IDOK), count > 0);
    SendMessageA(list, LB_SETCURSEL, 0, 0);
}

static void DrawIconItem(HWND dialog, const DRAWITEMSTRUCT* item) {
    if (item->itemID == (UINT)-1) return;
    bool selected = (item->itemState & ODS_SELECTED) != 0;
    FillRect(item->hDC, &item->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    char file[MAX_PATH];
    GetDlgItemTextA(dialog, IDC_ICON_FILE, file, sizeof file);
    DrawFileIcon(item->hDC, file, (int)item->itemID, item->rcItem.left + IconInset, item->rcItem.top + IconInset);
    if (item->itemState & ODS_FOCUS) DrawFocusRect(item->hDC, &item->rcItem);
}

static void BrowseForIconFile(HWND dialog) {
    char current[MAX_PATH];
    GetDlgItemTextA(dialog, IDC_ICON_FILE, current, sizeof current);
    wchar_t file[MAX_PATH];
    lstrcpynW(file, AnsiToWide(current).c_str(), MAX_PATH);
    // The wide dialog, and its answer taken only as an exact ANSI name or the
    // file's short name: the ANSI dialog would hand back a best-fit look-alike.
    OPENFILENAMEW choice = {};
    choice.lStructSize = sizeof choice;
    choice.hwndOwner = dialog;
    choice.lpstrFilter = L"アイコン取れそなファイル\0*.ico;*.exe;*.dll\0すべてのファイル\0*.*\0";
    choice.lpstrFile = file;
    choice.nMaxFile = MAX_PATH;
    choice.lpstrTitle = L"アイコンの含まれているファイルを選択してください";
    choice.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetOpenFileNameW(&choice)) return;
    char chosen[MAX_PATH];
    OutsideName name = OutsidePathToAnsi(file, chosen, sizeof chosen);
    if (name == OutsideName::Unspellable) ShowUnspellableName(dialog, file);
    else if (name != OutsideName::TooLong) FillIconList(dialog, chosen);
}

static void StoreChosenIcon(HWND dialog) {
    FormatIcon* icon = &FormatIcons[ChosenIconFormat % FormatCount];
    GetDlgItemTextA(dialog, IDC_ICON_FILE, icon->iconFile, sizeof icon->iconFile);
    LRESULT selected = SendDlgItemMessageA(dialog, IDC_ICON_LIST, LB_GETCURSEL, 0, 0);
    icon->iconNumber = selected == LB_ERR ? 0 : (int32_t)selected;
}

static INT_PTR CALLBACK IconDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        HWND list = GetDlgItem(dialog, IDC_ICON_LIST);
        SendMessageA(list, LB_SETCOLUMNWIDTH, IconCell, 0);
        FitIconList(list);
        FillIconList(dialog, FormatIcons[ChosenIconFormat % FormatCount].iconFile);
        return TRUE;
    }
    case WM_MEASUREITEM:
        ((MEASUREITEMSTRUCT*)lParam)->itemHeight = IconCell;
        return TRUE;
    case WM_DRAWITEM:
        DrawIconItem(dialog, (const DRAWITEMSTRUCT*)lParam);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_ICON_BROWSE: BrowseForIconFile(dialog); return TRUE;
        case IDOK: StoreChosenIcon(dialog); EndDialog(dialog, IDOK); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        }
        break;
    }
    return FALSE;
}

INT_PTR ShowIconDialog(HWND owner) {
    return DialogBoxParamA(LibraryModule, MAKEINTRESOURCEA(IDD_ICON_CHOICE), owner, IconDialogProc, 0);
}

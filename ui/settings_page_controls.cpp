// What every settings page shares: radio groups, check boxes, folder edit
// boxes (also in the dialogs that embed a page), storing on the sheet's apply,
// and being embedded in the dialog of an operation instead of the property sheet.
#include "ui/settings_pages.h"

#include <commctrl.h>
#include <prsht.h>
#include <shlobj.h>

#include "common/file_utils.h"
#include "common/window_utils.h"

void CheckRadioOfValue(HWND page, const int* ids, int count, int value) {
    for (int i = 0; i < count; ++i) CheckDlgButton(page, ids[i], i == value ? BST_CHECKED : BST_UNCHECKED);
}

bool CheckedRadioValue(HWND page, const int* ids, int count, int* value) {
    for (int i = 0; i < count; ++i) {
        if (IsDlgButtonChecked(page, ids[i]) == BST_CHECKED) {
            *value = i;
            return true;
        }
    }
    return false;
}

void SetCheckBox(HWND page, int id, bool checked) {
    CheckDlgButton(page, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

bool IsBoxChecked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

INT_PTR StorePageOnApply(HWND page, const NMHDR* header, void (*store)(HWND page)) {
    if (header->code != PSN_APPLY) return FALSE;
    store(page);
    SetWindowLongPtrA(page, DWLP_MSGRESULT, PSNRET_NOERROR);
    return TRUE;
}

void FocusEditEnd(HWND window, int editId) {
    HWND edit = GetDlgItem(window, editId);
    SetFocus(edit);
    int length = GetWindowTextLengthA(edit);
    SendMessageA(edit, EM_SETSEL, length, length);
}

void SetFolderEdit(HWND window, int editId, const char* folder) {
    SetDlgItemTextA(window, editId, folder);
    FocusEditEnd(window, editId);
}

void SetFolderEditToDesktop(HWND window, int editId) {
    char folder[MAX_PATH];
    GetSpecialFolderPath(folder, sizeof folder, CSIDL_DESKTOP);
    SetFolderEdit(window, editId, folder);
}

bool BrowseIntoFolderEdit(HWND window, int editId) {
    char folder[MAX_PATH];
    GetDlgItemTextA(window, editId, folder, sizeof folder);
    if (!BrowseForFolder(window, folder, sizeof folder, folder)) return false;
    SetDlgItemTextA(window, editId, folder);
    return true;
}

// The lowest bottom edge of the host's own controls, in its client area. The
// template's numbers are dialog units, so where the buttons really end depends
// on the font the dialog is shown with.
static int LowestControlBottom(HWND host) {
    int lowest = 0;
    for (HWND child = GetWindow(host, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // The dialog itself is not shown yet while it initialises.
        if (!(GetWindowLongPtrA(child, GWL_STYLE) & WS_VISIBLE)) continue;
        RECT rect;
        GetWindowRect(child, &rect);
        MapWindowPoints(nullptr, host, (POINT*)&rect, 2);
        if (rect.bottom > lowest) lowest = rect.bottom;
    }
    return lowest;
}

HWND CreateEmbeddedPage(HWND host, int templateId, DLGPROC pageProcedure, int x, int y) {
    // The page goes below the host's controls, a few units apart, however
    // large the dialog's font makes them.
    RECT gap = {0, 0, 0, 3};
    MapDialogRect(host, &gap);
    int below = LowestControlBottom(host) + gap.bottom;
    if (y < below) y = below;
    HINSTANCE instance = (HINSTANCE)GetWindowLongPtrA(host, GWLP_HINSTANCE);
    HWND page = CreateDialogParamA(instance, MAKEINTRESOURCEA(templateId), host, pageProcedure, 0);
    if (!page) return nullptr;
    // The page template has a caption for the sheet's tab; inside a dialog it
    // is a plain child area.
    LONG_PTR style = GetWindowLongPtrA(page, GWL_STYLE);
    SetWindowLongPtrA(page, GWL_STYLE, style & ~(LONG_PTR)(WS_CAPTION | WS_BORDER | WS_DLGFRAME));
    SetWindowPos(page, HWND_BOTTOM, x, y, 0, 0, SWP_NOSIZE | SWP_FRAMECHANGED | SWP_NOACTIVATE);
    ShowWindow(page, SW_SHOW);
    return page;
}

void FitHostToEmbeddedPage(HWND host, HWND page) {
    RECT pageRect, client, frame;
    GetWindowRect(page, &pageRect);
    MapWindowPoints(nullptr, host, (POINT*)&pageRect, 2);
    GetClientRect(host, &client);
    GetWindowRect(host, &frame);
    int width = pageRect.right > client.right ? pageRect.right : client.right;
    int height = pageRect.bottom > client.bottom ? pageRect.bottom : client.bottom;
    int frameWidth = (frame.right - frame.left) - client.right;
    int frameHeight = (frame.bottom - frame.top) - client.bottom;
    SetWindowPos(host, nullptr, 0, 0, width + frameWidth, height + frameHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void StoreEmbeddedPage(HWND page) {
    if (page) SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

void StoreAndDestroyEmbeddedPage(HWND page) {
    if (!page) return;
    StoreEmbeddedPage(page);
    DestroyWindow(page);
}

void DestroyEmbeddedPage(HWND page) {
    if (page) DestroyWindow(page);
}

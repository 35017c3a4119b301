// What every settings page shares: radio groups and being embedded in the
// dialog of an operation instead of the property sheet.
#include "settings/settings_pages.h"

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

HWND CreateEmbeddedPage(HWND host, int templateId, DLGPROC pageProcedure, int x, int y) {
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

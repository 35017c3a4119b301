#include "archivers/zip/zip_password_dialog.h"

#include <cstring>
#include <string>

#include "archivers/zip/zip_crypto.h"
#include "archivers/zip/zip_password_ids.h"

namespace {

struct PasswordDialogState {
    ZipPasswordPurpose purpose;
    const char* memberName;
    char* password;
    size_t capacity;
};

HINSTANCE ThisLibrary() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ThisLibrary), &module);
    return module;
}

// Without the confirmation line the buttons move up into its place.
void HideConfirmation(HWND dialog) {
    HWND label = GetDlgItem(dialog, IDC_ZIP_PASSWORD_CONFIRM_LABEL);
    HWND confirm = GetDlgItem(dialog, IDC_ZIP_PASSWORD_CONFIRM);
    RECT top, bottom;
    GetWindowRect(label, &top);
    GetWindowRect(confirm, &bottom);
    int shift = bottom.bottom - top.top;
    ShowWindow(label, SW_HIDE);
    ShowWindow(confirm, SW_HIDE);
    for (int id : {IDOK, IDCANCEL}) {
        HWND button = GetDlgItem(dialog, id);
        RECT place;
        GetWindowRect(button, &place);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
        SetWindowPos(button, nullptr, place.left, place.top - shift, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    RECT frame;
    GetWindowRect(dialog, &frame);
    SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top - shift,
                 SWP_NOMOVE | SWP_NOZORDER);
}

void InitDialog(HWND dialog, PasswordDialogState* state) {
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
    std::string prompt;
    if (state->purpose == ZipPasswordPurpose::Encrypt) {
        prompt = "書庫を暗号化するパスワードを入力してください";
    } else {
        prompt = "パスワードを入力してください: ";
        prompt += state->memberName ? state->memberName : "";
        HideConfirmation(dialog);
    }
    SetDlgItemTextA(dialog, IDC_ZIP_PASSWORD_PROMPT, prompt.c_str());
    SendDlgItemMessageA(dialog, IDC_ZIP_PASSWORD_EDIT, EM_LIMITTEXT, state->capacity - 1, 0);
    SendDlgItemMessageA(dialog, IDC_ZIP_PASSWORD_CONFIRM, EM_LIMITTEXT, state->capacity - 1, 0);
    SetFocus(GetDlgItem(dialog, IDC_ZIP_PASSWORD_EDIT));
}

// Takes the typed text when it is usable; otherwise says why and keeps the
// dialog open.
bool AcceptPassword(HWND dialog, PasswordDialogState* state) {
    char confirm[ZipPasswordCapacity];
    GetDlgItemTextA(dialog, IDC_ZIP_PASSWORD_EDIT, state->password, static_cast<int>(state->capacity));
    const char* problem = nullptr;
    if (state->password[0] == '\0') {
        problem = "パスワードが空です";
    } else if (state->purpose == ZipPasswordPurpose::Encrypt) {
        GetDlgItemTextA(dialog, IDC_ZIP_PASSWORD_CONFIRM, confirm, sizeof confirm);
        if (strcmp(confirm, state->password) != 0) problem = "確認のパスワードが一致しません";
        WipeSecret(confirm, sizeof confirm);
    }
    if (!problem) return true;
    WipeSecret(state->password, state->capacity);
    SetDlgItemTextA(dialog, IDC_ZIP_PASSWORD_EDIT, "");
    SetDlgItemTextA(dialog, IDC_ZIP_PASSWORD_CONFIRM, "");
    MessageBoxA(dialog, problem, "警告", MB_OK | MB_ICONWARNING);
    SetFocus(GetDlgItem(dialog, IDC_ZIP_PASSWORD_EDIT));
    return false;
}

INT_PTR CALLBACK PasswordDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    PasswordDialogState* state = reinterpret_cast<PasswordDialogState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        InitDialog(dialog, reinterpret_cast<PasswordDialogState*>(lParam));
        return FALSE;  // Focus was set on the edit.
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK && state && AcceptPassword(dialog, state)) {
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        // The edits' own copies of the text go before the window does.
        SetDlgItemTextA(dialog, IDC_ZIP_PASSWORD_EDIT, "");
        SetDlgItemTextA(dialog, IDC_ZIP_PASSWORD_CONFIRM, "");
        return FALSE;
    }
    return FALSE;
}

}  // namespace

bool AskZipPassword(HWND owner, ZipPasswordPurpose purpose, const char* memberName, char* password,
                    size_t capacity) {
    if (!password || capacity < 2) return false;
    if (capacity > ZipPasswordCapacity) capacity = ZipPasswordCapacity;
    password[0] = '\0';
    PasswordDialogState state = {purpose, memberName, password, capacity};
    INT_PTR result = DialogBoxParamA(ThisLibrary(), MAKEINTRESOURCEA(IDD_ZIP_PASSWORD), owner,
                                     PasswordDialogProc, reinterpret_cast<LPARAM>(&state));
    if (result != IDOK) {
        WipeSecret(password, capacity);
        return false;
    }
    return true;
}

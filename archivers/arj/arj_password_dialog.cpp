#include "archivers/arj/arj_password_dialog.h"

#include <string>

#include "archivers/arj/arj_password_ids.h"

namespace {

struct PasswordDialogState {
    const char* memberName;
    bool again;
    char* password;
    size_t capacity;
};

HINSTANCE ThisLibrary() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ThisLibrary), &module);
    return module;
}

void InitDialog(HWND dialog, PasswordDialogState* state) {
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
    std::string prompt = state->again ? "パスワードが違います。もう一度入力してください: "
                                      : "パスワードを入力してください: ";
    prompt += state->memberName ? state->memberName : "";
    SetDlgItemTextA(dialog, IDC_ARJ_PASSWORD_PROMPT, prompt.c_str());
    SendDlgItemMessageA(dialog, IDC_ARJ_PASSWORD_EDIT, EM_LIMITTEXT, state->capacity - 1, 0);
    SetFocus(GetDlgItem(dialog, IDC_ARJ_PASSWORD_EDIT));
}

// Takes the typed text unless it is empty; then says so and keeps the dialog open.
bool AcceptPassword(HWND dialog, PasswordDialogState* state) {
    GetDlgItemTextA(dialog, IDC_ARJ_PASSWORD_EDIT, state->password, static_cast<int>(state->capacity));
    if (state->password[0] != '\0') return true;
    MessageBoxA(dialog, "パスワードが空です", "警告", MB_OK | MB_ICONWARNING);
    SetFocus(GetDlgItem(dialog, IDC_ARJ_PASSWORD_EDIT));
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
        // The edit's own copy of the text goes before the window does.
        SetDlgItemTextA(dialog, IDC_ARJ_PASSWORD_EDIT, "");
        return FALSE;
    }
    return FALSE;
}

}  // namespace

void ArjWipePassword(char* password, size_t capacity) {
    if (password && capacity > 0) SecureZeroMemory(password, capacity);
}

bool AskArjPassword(HWND owner, const char* memberName, bool again, char* password, size_t capacity) {
    if (!password || capacity < 2) return false;
    if (capacity > ArjPasswordCapacity) capacity = ArjPasswordCapacity;
    password[0] = '\0';
    PasswordDialogState state = {memberName, again, password, capacity};
    INT_PTR result = DialogBoxParamA(ThisLibrary(), MAKEINTRESOURCEA(IDD_ARJ_PASSWORD), owner,
                                     PasswordDialogProc, reinterpret_cast<LPARAM>(&state));
    if (result != IDOK) {
        ArjWipePassword(password, capacity);
        return false;
    }
    return true;
}

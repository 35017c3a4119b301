#include "archivers/common/password_dialog.h"

#include <cstring>
#include <cwchar>
#include <initializer_list>

namespace {

struct DialogState {
    const char* prompt;
    bool twice;
    char* narrow;      // One of the two is the caller's buffer.
    wchar_t* wide;
    size_t capacity;   // Characters, terminating zero included.
};

// The library this kit is linked into: its resources hold the template.
HINSTANCE ThisLibrary() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ThisLibrary), &module);
    return module;
}

// Without the confirmation line the buttons move up into its place.
void HideConfirmation(HWND dialog) {
    HWND label = GetDlgItem(dialog, ARC_IDC_PASSWORD_CONFIRM_LABEL);
    HWND confirm = GetDlgItem(dialog, ARC_IDC_PASSWORD_CONFIRM);
    if (!label || !confirm) return;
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

void InitDialog(HWND dialog, DialogState* state) {
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
    if (!state->twice) HideConfirmation(dialog);
    SetDlgItemTextA(dialog, ARC_IDC_PASSWORD_PROMPT, state->prompt ? state->prompt : "");
    SendDlgItemMessageA(dialog, ARC_IDC_PASSWORD_EDIT, EM_LIMITTEXT, state->capacity - 1, 0);
    SendDlgItemMessageA(dialog, ARC_IDC_PASSWORD_CONFIRM, EM_LIMITTEXT, state->capacity - 1, 0);
    SetFocus(GetDlgItem(dialog, ARC_IDC_PASSWORD_EDIT));
}

// Why the typed text cannot be taken, or nullptr when it can.
const char* ProblemOf(HWND dialog, DialogState* state) {
    if (state->wide) {
        GetDlgItemTextW(dialog, ARC_IDC_PASSWORD_EDIT, state->wide, static_cast<int>(state->capacity));
        if (state->wide[0] == L'\0') return "パスワードが空です";
        if (!state->twice) return nullptr;
        wchar_t confirm[ArcPasswordCapacity];
        GetDlgItemTextW(dialog, ARC_IDC_PASSWORD_CONFIRM, confirm, ArcPasswordCapacity);
        bool same = wcscmp(confirm, state->wide) == 0;
        ArcWipeSecret(confirm, sizeof confirm);
        return same ? nullptr : "確認のパスワードが一致しません";
    }
    GetDlgItemTextA(dialog, ARC_IDC_PASSWORD_EDIT, state->narrow, static_cast<int>(state->capacity));
    if (state->narrow[0] == '\0') return "パスワードが空です";
    if (!state->twice) return nullptr;
    char confirm[ArcPasswordCapacity];
    GetDlgItemTextA(dialog, ARC_IDC_PASSWORD_CONFIRM, confirm, sizeof confirm);
    bool same = strcmp(confirm, state->narrow) == 0;
    ArcWipeSecret(confirm, sizeof confirm);
    return same ? nullptr : "確認のパスワードが一致しません";
}

void WipeBuffer(DialogState* state) {
    if (state->wide) ArcWipeSecret(state->wide, state->capacity * sizeof(wchar_t));
    else ArcWipeSecret(state->narrow, state->capacity);
}

// Takes the typed text when it is usable; otherwise says why and keeps the
// dialog open with empty edits.
bool AcceptPassword(HWND dialog, DialogState* state) {
    const char* problem = ProblemOf(dialog, state);
    if (!problem) return true;
    WipeBuffer(state);
    SetDlgItemTextA(dialog, ARC_IDC_PASSWORD_EDIT, "");
    SetDlgItemTextA(dialog, ARC_IDC_PASSWORD_CONFIRM, "");
    MessageBoxA(dialog, problem, "警告", MB_OK | MB_ICONWARNING);
    SetFocus(GetDlgItem(dialog, ARC_IDC_PASSWORD_EDIT));
    return false;
}

INT_PTR CALLBACK PasswordDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogState* state = reinterpret_cast<DialogState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        InitDialog(dialog, reinterpret_cast<DialogState*>(lParam));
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
        SetDlgItemTextA(dialog, ARC_IDC_PASSWORD_EDIT, "");
        SetDlgItemTextA(dialog, ARC_IDC_PASSWORD_CONFIRM, "");
        return FALSE;
    }
    return FALSE;
}

bool RunDialog(HWND owner, DialogState* state) {
    INT_PTR result = DialogBoxParamA(ThisLibrary(), MAKEINTRESOURCEA(ARC_IDD_PASSWORD), owner, PasswordDialogProc,
                                     reinterpret_cast<LPARAM>(state));
    if (result == IDOK) return true;
    WipeBuffer(state);
    return false;
}

}  // namespace

void ArcWipeSecret(void* data, size_t size) {
    if (data && size > 0) SecureZeroMemory(data, size);
}

bool ArcAskPassword(HWND owner, const char* prompt, bool twice, char* password, size_t capacity) {
    if (!password || capacity < 2) return false;
    if (capacity > ArcPasswordCapacity) capacity = ArcPasswordCapacity;
    password[0] = '\0';
    DialogState state = {prompt, twice, password, nullptr, capacity};
    return RunDialog(owner, &state);
}

bool ArcAskPasswordW(HWND owner, const char* prompt, wchar_t* password, size_t capacity) {
    if (!password || capacity < 2) return false;
    if (capacity > ArcPasswordCapacity) capacity = ArcPasswordCapacity;
    password[0] = L'\0';
    DialogState state = {prompt, false, nullptr, password, capacity};
    return RunDialog(owner, &state);
}

// The library's own password dialog. The typed text is read as UTF-16 (RAR 4
// derives its key from that form) and converted to UTF-8 for RAR 5; it lives
// only in the caller's RarPassword, which is wiped after the command.
#include <string>

#include "archivers/rar/rar_crypto.h"
#include "archivers/rar/rar_password_ids.h"
#include "archivers/rar/rar_volume_set.h"

namespace {

// Wrong passwords accepted for one archive before the command gives up.
constexpr int MaxWrongPasswords = 3;
// Characters of a password (RAR accepts up to 127).
constexpr int PasswordCapacity = 128;

struct DialogState {
    std::string prompt;
    wchar_t text[PasswordCapacity];
};

HINSTANCE ThisLibrary() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ThisLibrary), &module);
    return module;
}

INT_PTR CALLBACK PasswordDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogState* state = reinterpret_cast<DialogState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        state = reinterpret_cast<DialogState*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        SetDlgItemTextA(dialog, IDC_RAR_PASSWORD_PROMPT, state->prompt.c_str());
        SendDlgItemMessageA(dialog, IDC_RAR_PASSWORD_EDIT, EM_LIMITTEXT, PasswordCapacity - 1, 0);
        SetFocus(GetDlgItem(dialog, IDC_RAR_PASSWORD_EDIT));
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK && state) {
            GetDlgItemTextW(dialog, IDC_RAR_PASSWORD_EDIT, state->text, PasswordCapacity);
            if (state->text[0] == L'\0') {
                MessageBoxA(dialog, "パスワードが空です", "警告", MB_OK | MB_ICONWARNING);
                return TRUE;
            }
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
        SetDlgItemTextA(dialog, IDC_RAR_PASSWORD_EDIT, "");
        return FALSE;
    }
    return FALSE;
}

}  // namespace

bool AskRarPassword(RarPasswordPrompt* prompt, const char* archiveName, rar::RarPassword* password) {
    rar::RarWipePassword(password);
    if (!prompt->mayAsk || prompt->cancelled || prompt->wrongTries >= MaxWrongPasswords) return false;
    DialogState* state = new DialogState;
    state->text[0] = L'\0';
    state->prompt = prompt->wrongTries > 0 ? "パスワードが違います。もう一度入力してください: "
                                           : "パスワードを入力してください: ";
    const char* name = archiveName ? archiveName : "";
    const char* slash = strrchr(name, '\\');
    state->prompt += slash ? slash + 1 : name;
    INT_PTR result = DialogBoxParamA(ThisLibrary(), MAKEINTRESOURCEA(IDD_RAR_PASSWORD), prompt->owner,
                                     PasswordDialogProc, reinterpret_cast<LPARAM>(state));
    bool ok = result == IDOK;
    if (ok) {
        size_t length = wcslen(state->text);
        password->utf16.assign(reinterpret_cast<const char16_t*>(state->text), length);
        int size = WideCharToMultiByte(CP_UTF8, 0, state->text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
        password->utf8.resize(size > 0 ? size : 0);
        if (size > 0)
            WideCharToMultiByte(CP_UTF8, 0, state->text, static_cast<int>(length), &password->utf8[0], size, nullptr,
                                nullptr);
        password->given = true;
    } else {
        prompt->cancelled = true;
    }
    rar::RarWipe(state->text, sizeof state->text);
    delete state;
    return ok;
}

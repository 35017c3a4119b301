#include "common/shared_dialogs.h"

#include <commctrl.h>

#include <cstring>

#include "common/path_utils.h"
#include "common/text.h"
#include "common/window_utils.h"
#include "resources/pakelo/resource_ids.h"

int CancelRequested = 0;

// Positions below are in pixels, in the dialog's client area.
static void PlaceControl(HWND dialog, int id, int x, int y, int width, int height) {
    SetWindowPos(GetDlgItem(dialog, id), nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

static void HideControl(HWND dialog, int id) { ShowWindow(GetDlgItem(dialog, id), SW_HIDE); }

// Replaces the edit box by a new one with the given style at the given place.
// An edit control takes its scroll bars, wrapping and masking from the style it
// was created with, so the uses that need other ones get a fresh control.
static HWND ReplaceEditBox(HWND dialog, DWORD style, int x, int y, int width, int height) {
    HWND old = GetDlgItem(dialog, IDC_SHARED_EDIT);
    HFONT font = (HFONT)SendMessageA(dialog, WM_GETFONT, 0, 0);
    HWND after = old ? GetWindow(old, GW_HWNDPREV) : nullptr;
    if (old) DestroyWindow(old);
    HWND edit = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style,
                                x, y, width, height, dialog, (HMENU)(INT_PTR)IDC_SHARED_EDIT,
                                (HINSTANCE)GetWindowLongPtrA(dialog, GWLP_HINSTANCE), nullptr);
    if (edit) {
        if (font) SendMessageA(edit, WM_SETFONT, (WPARAM)font, FALSE);
        // Keep the tab order of the template.
        SetWindowPos(edit, after ? after : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    return edit;
}

// ---- Opening progress ----

struct OpeningProgressState {
    HWND mainWindow;
    const char* archivePath;
    OpeningBuildFunction build;
    void* context;
};

static void StartOpeningProgress(HWND dialog, OpeningProgressState* state) {
    CenterWindowOver(state->mainWindow, dialog);
    HideControl(dialog, IDCANCEL);
    HideControl(dialog, IDC_SHARED_EDIT);
    PlaceControl(dialog, IDOK, 80, 70, 80, 24);
    ShowWindow(dialog, SW_SHOW);
    SetWindowTextA(dialog, state->archivePath);
    SetDlgItemTextA(dialog, IDC_SHARED_STATIC, "書庫を開いています....");
    SetDlgItemTextA(dialog, IDOK, "中止");
    HWND progress = GetDlgItem(dialog, IDC_SHARED_PROGRESS);
    SendMessageA(progress, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    UpdateWindow(dialog);
    if (state->build) state->build(dialog, state->mainWindow, progress, state->context);
    EndDialog(dialog, CancelRequested ? 2 : 1);
}

static INT_PTR CALLBACK OpeningProgressProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        StartOpeningProgress(dialog, (OpeningProgressState*)lParam);
        return TRUE;
    case WM_COMMAND:
        // Either button, Enter, Escape or the close box: the build stops at its next check.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) CancelRequested = 1;
        return TRUE;
    }
    return FALSE;
}

int ShowOpeningProgress(HWND mainWindow, const char* archivePath, OpeningBuildFunction build,
                        void* context) {
    CancelRequested = 0;
    OpeningProgressState state = {mainWindow, archivePath ? archivePath : "", build, context};
    INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SHARED_DIALOG),
                                     mainWindow, OpeningProgressProc, (LPARAM)&state);
    if (result == -1) {
        // The dialog could not be made: build without it rather than not at all.
        if (build) build(nullptr, mainWindow, nullptr, context);
        return CancelRequested ? 2 : 1;
    }
    return (int)result;
}

// ---- Result text ----

static void StartResultDialog(HWND dialog, const char* text) {
    SetWindowTextA(dialog, "処理結果");
    SetDlgItemTextA(dialog, IDOK, "了解");
    HideControl(dialog, IDCANCEL);
    HideControl(dialog, IDC_SHARED_PROGRESS);
    HideControl(dialog, IDC_SHARED_STATIC);
    HWND edit = ReplaceEditBox(dialog,
                               ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL |
                                   WS_VSCROLL | WS_HSCROLL,
                               20, 20, 360, 240);
    if (edit) {
        SendMessageA(edit, EM_SETLIMITTEXT, 0, 0);  // No limit below the system's own.
        SetWindowTextA(edit, text);
    }
    PlaceControl(dialog, IDOK, 160, 264, 80, 24);
    SetWindowPos(dialog, nullptr, 0, 0, 400, 320, SWP_NOMOVE | SWP_NOZORDER);
    SetFocus(GetDlgItem(dialog, IDOK));
}

static INT_PTR CALLBACK ResultDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        StartResultDialog(dialog, (const char*)lParam);
        return FALSE;  // The focus has been set.
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDOK);
        return TRUE;
    }
    return FALSE;
}

void ShowResultDialog(HWND owner, const char* text) {
    DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SHARED_DIALOG), owner,
                    ResultDialogProc, (LPARAM)(text ? text : ""));
}

// ---- One-line question ----

struct AskTextState {
    char* buffer;
    const char* initialText;
    size_t limit;
    bool masked;
};

static void StartAskText(HWND dialog, AskTextState* state) {
    HideControl(dialog, IDC_SHARED_PROGRESS);
    HideControl(dialog, IDC_SHARED_STATIC);
    HWND oldEdit = GetDlgItem(dialog, IDC_SHARED_EDIT);
    RECT place = {};
    GetWindowRect(oldEdit, &place);
    MapWindowPoints(nullptr, dialog, (POINT*)&place, 2);
    // Only a single-line edit box can mask what is typed.
    HWND edit = ReplaceEditBox(dialog, ES_AUTOHSCROLL | (state->masked ? ES_PASSWORD : 0), 8, 8,
                               place.right - place.left, place.bottom - place.top);
    SetDlgItemTextA(dialog, IDOK, "決定");
    SetDlgItemTextA(dialog, IDCANCEL, "やめる");
    if (edit) {
        SendMessageA(edit, EM_SETLIMITTEXT, state->limit > 1 ? state->limit - 1 : 0, 0);
        if (state->masked) SendMessageA(edit, EM_SETPASSWORDCHAR, '*', 0);
        if (state->initialText) {
            SetWindowTextA(edit, state->initialText);
            SendMessageA(edit, EM_SETSEL, 0, -1);
        }
    }
    SetWindowTextA(dialog, state->buffer);
    SetFocus(edit);
}

static void FinishAskText(HWND dialog, AskTextState* state, int button) {
    if (state->limit > 0) {
        // At most limit - 1 bytes and the zero; a text cut there must not end
        // in the first half of a double-byte character.
        GetDlgItemTextA(dialog, IDC_SHARED_EDIT, state->buffer, (int)state->limit);
        state->buffer[state->limit - 1] = '\0';
        state->buffer[WholeCharacterPrefix(state->buffer, strlen(state->buffer))] = '\0';
    }
    // A masked answer is not left behind in the control's memory.
    if (state->masked) SetDlgItemTextA(dialog, IDC_SHARED_EDIT, "");
    EndDialog(dialog, button);
}

static INT_PTR CALLBACK AskTextProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        StartAskText(dialog, (AskTextState*)lParam);
        return FALSE;  // The focus is in the edit box.
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (id == IDOK || id == IDCANCEL)
            FinishAskText(dialog, (AskTextState*)GetWindowLongPtrA(dialog, DWLP_USER), id);
        return TRUE;
    }
    }
    return FALSE;
}

int AskText(HWND owner, char* buffer, const char* initialText, size_t limit, bool masked) {
    AskTextState state = {buffer, initialText, limit, masked};
    INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SHARED_DIALOG),
                                     owner, AskTextProc, (LPARAM)&state);
    return result == IDOK ? 1 : 2;
}

// The extraction dialog: the destination edit box with its quick buttons and
// browse button, and the page "解凍編" embedded as a child dialog.
#include "archive/extract_dialog.h"

#include "archive/current_archive.h"
#include "common/window_utils.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "ui/settings_pages.h"

// One run of the dialog, attached to it.
struct ExtractDialogState {
    char* destination;
    size_t capacity;
    HWND page;
};

static ExtractDialogState* StateOf(HWND dialog) { return (ExtractDialogState*)GetWindowLongPtrA(dialog, DWLP_USER); }

static INT_PTR OnInitExtractDialog(HWND dialog, ExtractDialogState* state) {
    SetWindowLongPtrA(dialog, DWLP_USER, (LONG_PTR)state);
    // Room for the trailing backslash that the destination gets.
    SendDlgItemMessageA(dialog, IDC_EXTRACT_DESTINATION, EM_LIMITTEXT, MAX_PATH - 2, 0);
    SetDlgItemTextA(dialog, IDC_EXTRACT_DESTINATION, CurrentArchive.ArchiveFolder);
    state->page = CreateEmbeddedPage(dialog, IDD_PAGE_EXTRACT, ExtractSettingsPageProc, ExtractPageLeft, ExtractPageTop);
    // The page's template is taller than the room below the dialog's controls.
    if (state->page) FitHostToEmbeddedPage(dialog, state->page);
    ForceForeground(dialog);
    FocusEditEnd(dialog, IDC_EXTRACT_DESTINATION);
    return FALSE;  // The focus is set.
}

static void BrowseDestination(HWND dialog) {
    BrowseIntoFolderEdit(dialog, IDC_EXTRACT_DESTINATION);
    FocusEditEnd(dialog, IDC_EXTRACT_DESTINATION);
}

static void StartExtraction(HWND dialog, ExtractDialogState* state) {
    StoreAndDestroyEmbeddedPage(state->page);
    state->page = nullptr;
    GetDlgItemTextA(dialog, IDC_EXTRACT_DESTINATION, state->destination, (int)state->capacity);
    EndDialog(dialog, 1);
}

static void CancelExtraction(HWND dialog, ExtractDialogState* state) {
    DestroyEmbeddedPage(state->page);
    state->page = nullptr;
    EndDialog(dialog, 0);
}

static INT_PTR OnExtractDialogCommand(HWND dialog, int command) {
    ExtractDialogState* state = StateOf(dialog);
    if (!state) return FALSE;
    switch (command) {
    case IDOK: StartExtraction(dialog, state); return TRUE;
    case IDCANCEL: CancelExtraction(dialog, state); return TRUE;
    case IDC_EXTRACT_TO_DESKTOP: SetFolderEditToDesktop(dialog, IDC_EXTRACT_DESTINATION); return TRUE;
    case IDC_EXTRACT_TO_ARCHIVE:
        SetFolderEdit(dialog, IDC_EXTRACT_DESTINATION, CurrentArchive.ArchiveFolder);
        return TRUE;
    case IDC_EXTRACT_TO_DEFAULT:
        SetFolderEdit(dialog, IDC_EXTRACT_DESTINATION, Settings.DefaultExtractFolder);
        return TRUE;
    case IDC_EXTRACT_BROWSE: BrowseDestination(dialog); return TRUE;
    }
    return FALSE;
}

static INT_PTR CALLBACK ExtractDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return OnInitExtractDialog(dialog, (ExtractDialogState*)lParam);
    case WM_COMMAND: return OnExtractDialogCommand(dialog, LOWORD(wParam));
    }
    return FALSE;
}

int RunExtractDialog(HWND owner, char* destination, size_t capacity) {
    if (capacity == 0) return 0;
    ExtractDialogState state = {destination, capacity, nullptr};
    HINSTANCE instance = GetModuleHandleA(nullptr);
    INT_PTR answer = DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_EXTRACT_DIALOG), owner, ExtractDialogProc,
                                     (LPARAM)&state);
    return answer == 1 ? 1 : 0;
}

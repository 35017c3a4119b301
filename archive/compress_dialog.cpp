// The compression dialog: the folder and file name of the archive to make,
// the quick folder buttons, browse, the archive options, and the page "圧縮編"
// embedded as a child dialog.
#include <windows.h>
#include <shlobj.h>

#include <cstring>

#include "archive/compress.h"
#include "common/file_utils.h"
#include "common/path_utils.h"
#include "common/text.h"
#include "common/window_utils.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "ui/archive_detail_sheet.h"
#include "ui/settings_pages.h"

// Where the embedded page sits in the dialog's client area, in pixels.
constexpr int CompressPageLeft = 0;
constexpr int CompressPageTop = 104;

static const char MissingFolderQuestion[] = "指定されたディレクトリは存在しません。\n作成して処理を続けますか？？";
static const char NameTooLong[] = "作成する書庫のパスが長すぎます";
static const char WarningCaption[] = "警告";

// One run of the dialog, attached to it.
struct CompressDialogState {
    const char* proposedName;
    char* name;
    size_t capacity;
    char sourceFolder[MAX_PATH];  // The proposal's folder, for "ﾌｧｲﾙと同じ".
    HWND page;
};

static CompressDialogState* StateOf(HWND dialog) { return (CompressDialogState*)GetWindowLongPtrA(dialog, DWLP_USER); }

// The quick buttons and browse fill the folder and leave the caret after the file name.
static void FocusFileNameEnd(HWND dialog) { FocusEditEnd(dialog, IDC_COMPRESS_FILE_NAME); }

static void SetFolderText(HWND dialog, const char* folder) {
    SetDlgItemTextA(dialog, IDC_COMPRESS_FOLDER, folder);
    FocusFileNameEnd(dialog);
}

static INT_PTR OnInitCompressDialog(HWND dialog, CompressDialogState* state) {
    SetWindowLongPtrA(dialog, DWLP_USER, (LONG_PTR)state);
    SendDlgItemMessageA(dialog, IDC_COMPRESS_FOLDER, EM_LIMITTEXT, MAX_PATH - 2, 0);
    SendDlgItemMessageA(dialog, IDC_COMPRESS_FILE_NAME, EM_LIMITTEXT, MAX_PATH - 1, 0);
    CopyText(state->sourceFolder, state->proposedName);
    char* namePart = FileNamePart(state->sourceFolder);
    SetDlgItemTextA(dialog, IDC_COMPRESS_FILE_NAME, namePart);
    *namePart = '\0';  // The folder keeps its separator.
    SetDlgItemTextA(dialog, IDC_COMPRESS_FOLDER, state->sourceFolder);
    state->page = CreateEmbeddedPage(dialog, IDD_PAGE_COMPRESS, CompressSettingsPageProc, CompressPageLeft,
                                     CompressPageTop);
    // The page's template is taller than the room below the dialog's controls.
    if (state->page) FitHostToEmbeddedPage(dialog, state->page);
    ForceForeground(dialog);
    FocusFileNameEnd(dialog);
    return FALSE;  // The focus is set.
}

static void BrowseFolder(HWND dialog) {
    BrowseIntoFolderEdit(dialog, IDC_COMPRESS_FOLDER);
    FocusFileNameEnd(dialog);
}

static bool IsFolder(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// "圧縮開始": the page stores, then the name is checked; the dialog stays open
// when there is no file name, when the user does not want a missing folder
// made, or when the name does not fit.
static void StartCompression(HWND dialog, CompressDialogState* state) {
    StoreEmbeddedPage(state->page);
    char typed[MAX_PATH], fileName[MAX_PATH];
    GetDlgItemTextA(dialog, IDC_COMPRESS_FOLDER, typed, sizeof typed);
    GetDlgItemTextA(dialog, IDC_COMPRESS_FILE_NAME, fileName, sizeof fileName);
    if (fileName[0] == '\0' || typed[0] == '\0') return;
    // A folder typed relative to the current directory is fixed now: the
    // current directory changes before the archive is made.
    char folder[MAX_PATH];
    DWORD length = GetFullPathNameA(typed, sizeof folder, folder, nullptr);
    char full[MAX_PATH];
    if (length == 0 || length >= sizeof folder || !AddTrailingBackslash(folder, sizeof folder) ||
        !CopyText(full, folder) || !AppendText(full, fileName) ||
        !RepairArchiveExtension(full, sizeof full, Settings.BehaviourSettings.CompressFormat) ||
        strlen(full) >= state->capacity) {
        MessageBoxA(dialog, NameTooLong, WarningCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    if (!IsFolder(folder)) {
        if (MessageBoxA(dialog, MissingFolderQuestion, folder, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
        MakeFolderPath(folder);
        if (!IsFolder(folder)) return;
    }
    CopyText(state->name, state->capacity, full);
    DestroyEmbeddedPage(state->page);
    state->page = nullptr;
    EndDialog(dialog, 1);
}

static void CancelCompression(HWND dialog, CompressDialogState* state) {
    DestroyEmbeddedPage(state->page);
    state->page = nullptr;
    EndDialog(dialog, 0);
}

static INT_PTR OnCompressDialogCommand(HWND dialog, int command) {
    CompressDialogState* state = StateOf(dialog);
    if (!state) return FALSE;
    char folder[MAX_PATH];
    switch (command) {
    case IDOK: StartCompression(dialog, state); return TRUE;
    case IDCANCEL: CancelCompression(dialog, state); return TRUE;
    case IDC_COMPRESS_TO_DESKTOP:
        GetSpecialFolderPath(folder, sizeof folder, CSIDL_DESKTOP);
        SetFolderText(dialog, folder);
        return TRUE;
    case IDC_COMPRESS_TO_SOURCE: SetFolderText(dialog, state->sourceFolder); return TRUE;
    case IDC_COMPRESS_TO_DEFAULT: SetFolderText(dialog, Settings.DefaultCompressFolder); return TRUE;
    case IDC_COMPRESS_BROWSE: BrowseFolder(dialog); return TRUE;
    // The compression puts ArchiveOptions back when it ends, so what the
    // sheet stores holds for this one archive.
    case IDC_COMPRESS_OPTIONS:
        ArchiveDetailSheet(dialog);
        FocusFileNameEnd(dialog);
        return TRUE;
    }
    return FALSE;
}

static INT_PTR CALLBACK CompressDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return OnInitCompressDialog(dialog, (CompressDialogState*)lParam);
    case WM_COMMAND: return OnCompressDialogCommand(dialog, LOWORD(wParam));
    }
    return FALSE;
}

int RunCompressDialog(HWND owner, const char* proposedName, char* name, size_t capacity) {
    if (capacity == 0) return 0;
    CompressDialogState state = {proposedName ? proposedName : "", name, capacity, "", nullptr};
    HINSTANCE instance = GetModuleHandleA(nullptr);
    INT_PTR answer =
        DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_COMPRESS_DIALOG), owner, CompressDialogProc, (LPARAM)&state);
    return answer == 1 ? 1 : 0;
}

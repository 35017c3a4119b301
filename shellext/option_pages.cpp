#include "shellext/option_pages.h"

#include <commctrl.h>
#include <shlobj.h>

#include <cstring>

#include "common/path_utils.h"
#include "common/text.h"
#include "resources/instoro/resource_ids.h"
#include "setup/associations.h"
#include "setup/library_state.h"
#include "setup/shellty_options.h"
#include "shellext/selection_files.h"

namespace {

const char ExtractPageTitle[] = "Pakelo(外部:解凍)の設定";
const char CompressPageTitle[] = "Pakelo(外部:圧縮)の設定";
const char BrowseTitle[] = "フォルダを選択してください";
// The formats in FormatId order: the list's position is CompressType.
const char* const FormatNames[] = {"lzh", "zip", "cab", "rar", "tar", "arj",
                                   "ish", "yz1", "ace", "gca", "noa", "777"};
const int FolderModeCount = 3;
const int PlaceCount = 4;

// The two groups of each page, in the order of their records.
ExtractOptions* const ExtractRecords[2] = {&SendToExtractOptions, &MenuExtractOptions};
const int ExtractGroups[2] = {IDC_SENDTO_EXTRACT_GROUP, IDC_MENU_EXTRACT_GROUP};
CompressOptions* const CompressRecords[2] = {&SendToCompressOptions, &MenuCompressOptions};
const int CompressGroups[2] = {IDC_SENDTO_COMPRESS_GROUP, IDC_MENU_COMPRESS_GROUP};

void Tick(HWND page, int control, uint8_t value) { CheckDlgButton(page, control, value ? BST_CHECKED : BST_UNCHECKED); }
uint8_t Ticked(HWND page, int control) { return IsDlgButtonChecked(page, control) == BST_CHECKED ? 1 : 0; }

// A mode outside its buttons selects none of them.
void SelectRadio(HWND page, int first, int count, uint8_t value) {
    for (int i = 0; i < count; i++) Tick(page, first + i, i == value);
}
// The selected button's position; the value stays when none is selected.
void ReadRadio(HWND page, int first, int count, uint8_t* value) {
    for (int i = 0; i < count; i++)
        if (Ticked(page, first + i)) *value = (uint8_t)i;
}

void ShowFolder(HWND page, int control, const char* folder) {
    SendDlgItemMessageA(page, control, EM_LIMITTEXT, MAX_PATH - 1, 0);
    SetDlgItemTextA(page, control, folder);
}
void ReadFolder(HWND page, int control, char (&folder)[MAX_PATH]) {
    if (!GetDlgItemTextA(page, control, folder, sizeof folder)) folder[0] = '\0';
}

void ShowExtractPage(HWND page) {
    for (int g = 0; g < 2; g++) {
        const ExtractOptions& options = *ExtractRecords[g];
        int first = ExtractGroups[g];
        SelectRadio(page, first + IDO_FOLDER_MODE, FolderModeCount, options.DirectoryMakeMode);
        Tick(page, first + IDO_OPEN_AFTERWARDS, options.ExtraOpenMode);
        Tick(page, first + IDO_IGNORE_FOLDERS, options.NoDirectoryMode);
        SelectRadio(page, first + IDO_EXTRACT_PLACE, PlaceCount, options.ExtraPlace);
        ShowFolder(page, first + IDO_EXTRACT_DEFAULT, options.Default);
    }
}

void ReadExtractPage(HWND page) {
    for (int g = 0; g < 2; g++) {
        ExtractOptions* options = ExtractRecords[g];
        int first = ExtractGroups[g];
        ReadRadio(page, first + IDO_FOLDER_MODE, FolderModeCount, &options->DirectoryMakeMode);
        options->ExtraOpenMode = Ticked(page, first + IDO_OPEN_AFTERWARDS);
        options->NoDirectoryMode = Ticked(page, first + IDO_IGNORE_FOLDERS);
        ReadRadio(page, first + IDO_EXTRACT_PLACE, PlaceCount, &options->ExtraPlace);
        ReadFolder(page, first + IDO_EXTRACT_DEFAULT, options->Default);
    }
}

void ShowCompressPage(HWND page) {
    for (int g = 0; g < 2; g++) {
        const CompressOptions& options = *CompressRecords[g];
        int first = CompressGroups[g];
        HWND list = GetDlgItem(page, first + IDO_COMPRESS_TYPE);
        SendMessageA(list, CB_RESETCONTENT, 0, 0);
        for (const char* name : FormatNames) SendMessageA(list, CB_ADDSTRING, 0, (LPARAM)name);
        SendMessageA(list, CB_SETCURSEL, options.CompressType, 0);
        Tick(page, first + IDO_MAKE_SFX, options.MakeSfxMode);
        SelectRadio(page, first + IDO_COMPRESS_PLACE, PlaceCount, options.CompressPlace);
        ShowFolder(page, first + IDO_COMPRESS_DEFAULT, options.Default);
    }
}

void ReadCompressPage(HWND page) {
    for (int g = 0; g < 2; g++) {
        CompressOptions* options = CompressRecords[g];
        int first = CompressGroups[g];
        LRESULT selected = SendDlgItemMessageA(page, first + IDO_COMPRESS_TYPE, CB_GETCURSEL, 0, 0);
        if (selected >= 0 && selected < (LRESULT)(sizeof FormatNames / sizeof FormatNames[0]))
            options->CompressType = (uint8_t)selected;
        options->MakeSfxMode = Ticked(page, first + IDO_MAKE_SFX);
        ReadRadio(page, first + IDO_COMPRESS_PLACE, PlaceCount, &options->CompressPlace);
        ReadFolder(page, first + IDO_COMPRESS_DEFAULT, options->Default);
    }
}

// The "参照" button of a group: the folder edit field beside it.
int FolderFieldOfBrowse(bool extractPage, int control) {
    for (int g = 0; g < 2; g++) {
        if (extractPage && control == ExtractGroups[g] + IDO_EXTRACT_BROWSE)
            return ExtractGroups[g] + IDO_EXTRACT_DEFAULT;
        if (!extractPage && control == CompressGroups[g] + IDO_COMPRESS_BROWSE)
            return CompressGroups[g] + IDO_COMPRESS_DEFAULT;
    }
    return 0;
}

void Browse(HWND page, int field) {
    char folder[MAX_PATH];
    if (!GetDlgItemTextA(page, field, folder, sizeof folder)) folder[0] = '\0';
    if (BrowseOptionFolder(page, folder, sizeof folder)) SetDlgItemTextA(page, field, folder);
}

// Both pages share one procedure; the page's lParam at creation says which.
INT_PTR CALLBACK OptionPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        bool extractPage = ((PROPSHEETPAGEA*)lParam)->lParam == 1;
        if (extractPage) ShowExtractPage(page);
        else ShowCompressPage(page);
        // Set only now, so that filling the fields does not count as a change.
        SetWindowLongPtrA(page, DWLP_USER, extractPage ? 1 : 2);
        return TRUE;
    }
    case WM_COMMAND: {
        if (GetWindowLongPtrA(page, DWLP_USER) == 0) return FALSE;
        bool extractPage = GetWindowLongPtrA(page, DWLP_USER) == 1;
        int control = LOWORD(wParam);
        int field = HIWORD(wParam) == BN_CLICKED ? FolderFieldOfBrowse(extractPage, control) : 0;
        if (field) Browse(page, field);
        // Any change of a box, button, list or field lets the sheet's Apply go.
        if (HIWORD(wParam) == BN_CLICKED || HIWORD(wParam) == EN_CHANGE || HIWORD(wParam) == CBN_SELCHANGE)
            PropSheet_Changed(GetParent(page), page);
        return TRUE;
    }
    case WM_NOTIFY:
        if (((NMHDR*)lParam)->code == PSN_APPLY) {
            if (GetWindowLongPtrA(page, DWLP_USER) == 1) ReadExtractPage(page);
            else ReadCompressPage(page);
            // The records of the other page are written back as they were loaded.
            SaveShelltyOptions();
            SetWindowLongPtrA(page, DWLP_MSGRESULT, PSNRET_NOERROR);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

// Starts the browser in the folder the field holds.
int CALLBACK BrowseCallback(HWND browser, UINT message, LPARAM, LPARAM data) {
    const char* folder = (const char*)data;
    if (message == BFFM_INITIALIZED && folder[0]) SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, (LPARAM)folder);
    return 0;
}

}  // namespace

bool BrowseOptionFolder(HWND owner, char* folder, size_t capacity) {
    char start[MAX_PATH];
    CopyText(start, folder);
    char display[MAX_PATH] = "";
    BROWSEINFOA browse = {};
    browse.hwndOwner = owner;
    browse.pszDisplayName = display;
    browse.lpszTitle = BrowseTitle;
    browse.ulFlags = BIF_RETURNONLYFSDIRS;
    browse.lpfn = BrowseCallback;
    browse.lParam = (LPARAM)start;
    LPITEMIDLIST chosen = SHBrowseForFolderA(&browse);
    if (!chosen) return false;
    char path[MAX_PATH];
    bool picked = SHGetPathFromIDListA(chosen, path) && path[0] && AddTrailingBackslash(path, sizeof path) &&
                  CopyText(folder, capacity, path);
    CoTaskMemFree(chosen);
    return picked;
}

HPROPSHEETPAGE CreateShelltyOptionPage(int activeClass) {
    bool extractPage = activeClass == 1;
    PROPSHEETPAGEA sheetPage = {};
    sheetPage.dwSize = sizeof sheetPage;
    sheetPage.dwFlags = PSP_USETITLE;
    sheetPage.hInstance = LibraryModule;
    sheetPage.pszTemplate = MAKEINTRESOURCEA(extractPage ? IDD_EXTRACT_OPTIONS_PAGE : IDD_COMPRESS_OPTIONS_PAGE);
    sheetPage.pszTitle = extractPage ? ExtractPageTitle : CompressPageTitle;
    sheetPage.pfnDlgProc = OptionPageProc;
    // Which page it is, for the shared procedure.
    sheetPage.lParam = extractPage ? 1 : 2;
    return CreatePropertySheetPageA(&sheetPage);
}

HRESULT AddShelltyOptionPage(IDataObject* dataObject, uint8_t* activeClass, LPFNADDPROPSHEETPAGE addPage,
                             LPARAM parameter) {
    char first[MAX_PATH];
    // The extract page belongs to associated archives and to the extract drop
    // entry; everything else, a name without a dot included, gets the compress
    // page. Without a file list the class the shell asked for decides.
    if (ReadFirstSelectedFile(dataObject, first, sizeof first)) {
        const char* dot = FindSingleByteChar(first, '.', 1);
        *activeClass = dot && (IsAssociated(dot) || strcmp(dot, ".PakeloExtract") == 0) ? 1 : 2;
    }
    HPROPSHEETPAGE page = CreateShelltyOptionPage(*activeClass);
    if (!page) return S_OK;
    LoadShelltyOptions();
    if (!addPage || !addPage(page, parameter)) DestroyPropertySheetPage(page);
    return S_OK;
}

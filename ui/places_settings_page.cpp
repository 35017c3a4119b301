// Page "場所" of the main settings sheet: four extra folders where libraries
// and console archivers are looked for. They reach the search path at the
// next start.
#include <windows.h>

#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "ui/settings_pages.h"

static const int FolderEdits[ExtraDllFolderCount] = {IDC_DLL_FOLDER_1, IDC_DLL_FOLDER_2, IDC_DLL_FOLDER_3,
                                                     IDC_DLL_FOLDER_4};
static const int BrowseButtons[ExtraDllFolderCount] = {IDC_DLL_BROWSE_1, IDC_DLL_BROWSE_2, IDC_DLL_BROWSE_3,
                                                       IDC_DLL_BROWSE_4};

static void FillPlacesPage(HWND page) {
    for (int i = 0; i < ExtraDllFolderCount; ++i) {
        SendDlgItemMessageA(page, FolderEdits[i], EM_LIMITTEXT, SettingsPathCapacity - 1, 0);
        SetDlgItemTextA(page, FolderEdits[i], Settings.ExtraDllFolders[i]);
    }
}

static void StorePlacesPage(HWND page) {
    for (int i = 0; i < ExtraDllFolderCount; ++i)
        GetDlgItemTextA(page, FolderEdits[i], Settings.ExtraDllFolders[i], (int)SettingsPathCapacity);
}

static INT_PTR OnPlacesPageCommand(HWND page, int command) {
    for (int i = 0; i < ExtraDllFolderCount; ++i) {
        if (command == BrowseButtons[i]) {
            BrowseIntoFolderEdit(page, FolderEdits[i]);
            return TRUE;
        }
    }
    return FALSE;
}

INT_PTR CALLBACK PlacesSettingsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: FillPlacesPage(page); return TRUE;
    case WM_COMMAND: return OnPlacesPageCommand(page, LOWORD(wParam));
    case WM_NOTIFY: return StorePageOnApply(page, (const NMHDR*)lParam, StorePlacesPage);
    }
    return FALSE;
}

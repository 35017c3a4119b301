// Page "解凍編" of the main settings sheet, also embedded in the extraction
// dialog so that the user can change the extraction settings for one
// extraction.
#include <windows.h>

#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "ui/settings_pages.h"

static const int AutoFolderButtons[] = {IDC_AUTO_FOLDER_NONE, IDC_AUTO_FOLDER_NAME, IDC_AUTO_FOLDER_ANALYSE};
static const int PlaceButtons[] = {IDC_PLACE_ASK, IDC_PLACE_DESKTOP, IDC_PLACE_ARCHIVE, IDC_PLACE_DEFAULT};
constexpr int AutoFolderButtonCount = sizeof AutoFolderButtons / sizeof AutoFolderButtons[0];
constexpr int PlaceButtonCount = sizeof PlaceButtons / sizeof PlaceButtons[0];
// DefaultExtractFolder holds at most 259 characters and its zero.
constexpr int DefaultFolderLimit = SettingsPathCapacity - 1;

static void FillExtractPage(HWND page) {
    const BehaviourSettingsBlock& behaviour = Settings.BehaviourSettings;
    CheckRadioOfValue(page, AutoFolderButtons, AutoFolderButtonCount, behaviour.AutoFolderMode);
    SetCheckBox(page, IDC_OPEN_AFTER_EXTRACT, behaviour.OpenAfterExtract != 0);
    SetCheckBox(page, IDC_IGNORE_FOLDERS, behaviour.IgnoreFolders != 0);
    SetCheckBox(page, IDC_QUIT_AFTER_EXTRACT, (behaviour.AfterExtractFlags & 1) != 0);
    CheckRadioOfValue(page, PlaceButtons, PlaceButtonCount, behaviour.ExtractPlaceMode);
    SendDlgItemMessageA(page, IDC_DEFAULT_EXTRACT_FOLDER, EM_LIMITTEXT, DefaultFolderLimit, 0);
    SetDlgItemTextA(page, IDC_DEFAULT_EXTRACT_FOLDER, Settings.DefaultExtractFolder);
}

static void StoreExtractPage(HWND page) {
    BehaviourSettingsBlock& behaviour = Settings.BehaviourSettings;
    int value;
    if (CheckedRadioValue(page, AutoFolderButtons, AutoFolderButtonCount, &value))
        behaviour.AutoFolderMode = (uint8_t)value;
    behaviour.OpenAfterExtract = IsBoxChecked(page, IDC_OPEN_AFTER_EXTRACT) ? 1 : 0;
    behaviour.IgnoreFolders = IsBoxChecked(page, IDC_IGNORE_FOLDERS) ? 1 : 0;
    if (IsBoxChecked(page, IDC_QUIT_AFTER_EXTRACT))
        behaviour.AfterExtractFlags |= 1;
    else
        behaviour.AfterExtractFlags &= (uint8_t)~1u;
    if (CheckedRadioValue(page, PlaceButtons, PlaceButtonCount, &value)) behaviour.ExtractPlaceMode = (uint8_t)value;
    GetDlgItemTextA(page, IDC_DEFAULT_EXTRACT_FOLDER, Settings.DefaultExtractFolder,
                    (int)sizeof Settings.DefaultExtractFolder);
}

static INT_PTR OnExtractPageCommand(HWND page, int command) {
    switch (command) {
    case IDOK: StoreExtractPage(page); return TRUE;  // The host dialog's OK.
    case IDC_DEFAULT_EXTRACT_BROWSE: BrowseIntoFolderEdit(page, IDC_DEFAULT_EXTRACT_FOLDER); return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK ExtractSettingsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: FillExtractPage(page); return TRUE;
    case WM_COMMAND: return OnExtractPageCommand(page, LOWORD(wParam));
    case WM_NOTIFY: return StorePageOnApply(page, (const NMHDR*)lParam, StoreExtractPage);
    }
    return FALSE;
}

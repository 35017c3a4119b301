// The pages CAB and RAR of the sheet "書庫詳細設定": method or level, and
// archives made in volumes of a given size.
#include <windows.h>
#include <prsht.h>

#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "ui/archive_detail_sheet.h"
#include "ui/settings_pages.h"

// The size edit is usable only while its volume box is ticked.
static void EnableVolumeSize(HWND page, int boxId, int editId) {
    EnableWindow(GetDlgItem(page, editId), IsBoxChecked(page, boxId));
}

// ---- CAB ----------------------------------------------------------------------
static const int CabMethodButtons[] = {IDC_CAB_MSZIP, IDC_CAB_LZX, IDC_CAB_STORE};
static const char* const CabLzxLevels[] = {"15", "16", "17", "18", "19", "20", "21"};
constexpr int CabLowestLzxLevel = 15;

static void EnableCabLevel(HWND page) {
    EnableWindow(GetDlgItem(page, IDC_CAB_LZX_LEVEL), IsBoxChecked(page, IDC_CAB_LZX));
}

static void FillCabPage(HWND page) {
    const ArchiveOptionsBlock& options = Settings.ArchiveOptions;
    // Any method other than MSZIP and LZX stores without compression.
    int method = options.CabMethod <= 1 ? options.CabMethod : 2;
    CheckRadioOfValue(page, CabMethodButtons, 3, method);
    FillComboList(page, IDC_CAB_LZX_LEVEL, CabLzxLevels, 7, options.CabLzxLevel - CabLowestLzxLevel);
    EnableCabLevel(page);
    SetCheckBox(page, IDC_CAB_MULTI_VOLUME, options.CabMultiVolume != 0);
    FillVolumeSizeEdit(page, IDC_CAB_VOLUME_SIZE, options.CabVolumeSizeKB);
    EnableVolumeSize(page, IDC_CAB_MULTI_VOLUME, IDC_CAB_VOLUME_SIZE);
}

// The level is taken only with LZX chosen; otherwise it keeps its value.
static void StoreCabPage(HWND page) {
    ArchiveOptionsBlock& options = Settings.ArchiveOptions;
    if (IsBoxChecked(page, IDC_CAB_MSZIP))
        options.CabMethod = 0;
    else if (IsBoxChecked(page, IDC_CAB_LZX))
        options.CabMethod = 1;
    else
        options.CabMethod = 2;
    int position;
    if (options.CabMethod == 1 && ComboPosition(page, IDC_CAB_LZX_LEVEL, &position))
        options.CabLzxLevel = (uint8_t)(CabLowestLzxLevel + position);
    options.CabMultiVolume = IsBoxChecked(page, IDC_CAB_MULTI_VOLUME) ? 1 : 0;
    options.CabVolumeSizeKB = VolumeSizeOfEdit(page, IDC_CAB_VOLUME_SIZE);
}

static INT_PTR OnCabPageCommand(HWND page, int command) {
    switch (command) {
    case IDC_CAB_MSZIP:
    case IDC_CAB_LZX:
    case IDC_CAB_STORE: EnableCabLevel(page); return TRUE;
    case IDC_CAB_MULTI_VOLUME: EnableVolumeSize(page, IDC_CAB_MULTI_VOLUME, IDC_CAB_VOLUME_SIZE); return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK CabDetailPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: FillCabPage(page); return TRUE;
    case WM_COMMAND: return HIWORD(wParam) == BN_CLICKED ? OnCabPageCommand(page, LOWORD(wParam)) : FALSE;
    case WM_NOTIFY: return StorePageOnApply(page, (const NMHDR*)lParam, StoreCabPage);
    }
    return FALSE;
}

// ---- RAR ----------------------------------------------------------------------
static const char* const RarLevels[] = {"0", "1", "2", "3", "4", "5"};

static void FillRarPage(HWND page) {
    const ArchiveOptionsBlock& options = Settings.ArchiveOptions;
    FillComboList(page, IDC_RAR_LEVEL, RarLevels, 6, options.RarLevel);
    SetCheckBox(page, IDC_RAR_MULTI_VOLUME, options.RarMultiVolume != 0);
    FillVolumeSizeEdit(page, IDC_RAR_VOLUME_SIZE, options.RarVolumeSizeBytes);
    EnableVolumeSize(page, IDC_RAR_MULTI_VOLUME, IDC_RAR_VOLUME_SIZE);
    SetCheckBox(page, IDC_RAR_PASSWORD, options.RarPassword != 0);
}

static void StoreRarPage(HWND page) {
    ArchiveOptionsBlock& options = Settings.ArchiveOptions;
    int position;
    if (ComboPosition(page, IDC_RAR_LEVEL, &position)) options.RarLevel = (uint8_t)position;
    options.RarMultiVolume = IsBoxChecked(page, IDC_RAR_MULTI_VOLUME) ? 1 : 0;
    options.RarVolumeSizeBytes = VolumeSizeOfEdit(page, IDC_RAR_VOLUME_SIZE);
    options.RarPassword = IsBoxChecked(page, IDC_RAR_PASSWORD) ? 1 : 0;
}

INT_PTR CALLBACK RarDetailPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: FillRarPage(page); return TRUE;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_RAR_MULTI_VOLUME) {
            EnableVolumeSize(page, IDC_RAR_MULTI_VOLUME, IDC_RAR_VOLUME_SIZE);
            return TRUE;
        }
        return FALSE;
    case WM_NOTIFY: return StorePageOnApply(page, (const NMHDR*)lParam, StoreRarPage);
    }
    return FALSE;
}

// The pages LZH, ZIP, YZ1 and GCA of the sheet "書庫詳細設定": a method or
// level chosen from a fixed list, and the password boxes.
#include <windows.h>
#include <prsht.h>

#include "drivers/component_status.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "ui/archive_detail_sheet.h"
#include "ui/settings_pages.h"

static void StoreComboByte(HWND page, int comboId, uint8_t* field) {
    int position;
    if (ComboPosition(page, comboId, &position)) *field = (uint8_t)position;
}

// A page whose controls need nothing between filling and storing.
static INT_PTR SimplePageProc(HWND page, UINT message, LPARAM lParam, void (*fill)(HWND), void (*store)(HWND)) {
    switch (message) {
    case WM_INITDIALOG: fill(page); return TRUE;
    case WM_NOTIFY: return StorePageOnApply(page, (const NMHDR*)lParam, store);
    }
    return FALSE;
}

// ---- LZH ----------------------------------------------------------------------
static const char* const LzhMethods[] = {"lh0", "lh1", "lh5", "lh6", "lh7", "lha"};

static void FillLzhPage(HWND page) {
    FillComboList(page, IDC_LZH_METHOD, LzhMethods, 6, Settings.ArchiveOptions.LzhMethod);
}

static void StoreLzhPage(HWND page) { StoreComboByte(page, IDC_LZH_METHOD, &Settings.ArchiveOptions.LzhMethod); }

INT_PTR CALLBACK LzhDetailPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    return SimplePageProc(page, message, lParam, FillLzhPage, StoreLzhPage);
}

// ---- ZIP ----------------------------------------------------------------------
static const char* const ZipLevels[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

// Encrypting needs zip32.dll or Zcrypt32.dll. A greyed box still shows the
// stored choice and stores it unchanged.
static void FillZipPage(HWND page) {
    const ArchiveOptionsBlock& options = Settings.ArchiveOptions;
    FillComboList(page, IDC_ZIP_LEVEL, ZipLevels, 10, options.ZipLevel);
    SetCheckBox(page, IDC_ZIP_ENCRYPT, options.ZipEncrypt != 0);
    bool canEncrypt = ComponentPresent(ComponentZip32) || ComponentPresent(ComponentZcrypt32);
    EnableWindow(GetDlgItem(page, IDC_ZIP_ENCRYPT), canEncrypt);
}

static void StoreZipPage(HWND page) {
    ArchiveOptionsBlock& options = Settings.ArchiveOptions;
    StoreComboByte(page, IDC_ZIP_LEVEL, &options.ZipLevel);
    options.ZipEncrypt = IsBoxChecked(page, IDC_ZIP_ENCRYPT) ? 1 : 0;
}

INT_PTR CALLBACK ZipDetailPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    return SimplePageProc(page, message, lParam, FillZipPage, StoreZipPage);
}

// ---- YZ1 ----------------------------------------------------------------------
static const int Yz1Buttons[] = {IDC_YZ1_NORMAL, IDC_YZ1_PASSWORD, IDC_YZ1_PUBLIC_KEY};

static void FillYz1Page(HWND page) { CheckRadioOfValue(page, Yz1Buttons, 3, Settings.ArchiveOptions.Yz1Mode); }

static void StoreYz1Page(HWND page) {
    int mode;
    if (CheckedRadioValue(page, Yz1Buttons, 3, &mode)) Settings.ArchiveOptions.Yz1Mode = (uint8_t)mode;
}

INT_PTR CALLBACK Yz1DetailPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    return SimplePageProc(page, message, lParam, FillYz1Page, StoreYz1Page);
}

// ---- GCA ----------------------------------------------------------------------
static const char* const GcaMethods[] = {"無圧縮", "ファイル単位圧縮", "ファイル連結圧縮(SOLID)"};

static void FillGcaPage(HWND page) {
    const ArchiveOptionsBlock& options = Settings.ArchiveOptions;
    FillComboList(page, IDC_GCA_METHOD, GcaMethods, 3, options.GcaMethod);
    SetCheckBox(page, IDC_GCA_PASSWORD, options.GcaPassword != 0);
}

static void StoreGcaPage(HWND page) {
    ArchiveOptionsBlock& options = Settings.ArchiveOptions;
    StoreComboByte(page, IDC_GCA_METHOD, &options.GcaMethod);
    options.GcaPassword = IsBoxChecked(page, IDC_GCA_PASSWORD) ? 1 : 0;
}

INT_PTR CALLBACK GcaDetailPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    return SimplePageProc(page, message, lParam, FillGcaPage, StoreGcaPage);
}

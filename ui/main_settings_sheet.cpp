// The main settings sheet: seven pages, OK and Cancel, no Apply button. Each
// page stores itself on the sheet's apply notification; the file is written
// when the sheet closes.
#include "ui/main_settings_sheet.h"

#include <commctrl.h>
#include <prsht.h>

#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "ui/settings_pages.h"

struct SheetPage {
    int templateId;
    DLGPROC procedure;
};

static const SheetPage SheetPages[] = {
    {IDD_PAGE_EXTRACT, ExtractSettingsPageProc},      {IDD_PAGE_COMPRESS, CompressSettingsPageProc},
    {IDD_PAGE_BEHAVIOUR1, FirstBehaviourPageProc},    {IDD_PAGE_BEHAVIOUR2, SecondBehaviourPageProc},
    {IDD_PAGE_CUSTOMISE, CustomiseSettingsPageProc}, {IDD_PAGE_PLACES, PlacesSettingsPageProc},
    {IDD_PAGE_KEYS, KeySettingsPageProc},
};
constexpr int SheetPageCount = sizeof SheetPages / sizeof SheetPages[0];

void MainSettingsSheet(HWND owner) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    PROPSHEETPAGEA pages[SheetPageCount] = {};
    for (int i = 0; i < SheetPageCount; ++i) {
        pages[i].dwSize = sizeof pages[i];
        pages[i].dwFlags = PSP_DEFAULT;  // The tab shows the template's caption.
        pages[i].hInstance = instance;
        pages[i].pszTemplate = MAKEINTRESOURCEA(SheetPages[i].templateId);
        pages[i].pfnDlgProc = SheetPages[i].procedure;
    }
    PROPSHEETHEADERA header = {};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    header.hwndParent = owner;
    header.hInstance = instance;
    header.pszCaption = "Pakelo本体の設定";
    header.nPages = SheetPageCount;
    header.nStartPage = 0;
    header.ppsp = pages;
    PropertySheetA(&header);
    SaveSettings();
}

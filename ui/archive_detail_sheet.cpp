// The sheet "書庫詳細設定" and what its pages share: drop-down lists of fixed
// items and the volume-size edit boxes.
#include "ui/archive_detail_sheet.h"

#include <commctrl.h>
#include <prsht.h>

#include "common/path_utils.h"
#include "common/text.h"
#include "resources/pakelo/resource_ids.h"

static const char SheetCaption[] = "書庫詳細設定";

struct DetailPage {
    int templateId;
    const char* title;
    DLGPROC procedure;
};
static const DetailPage DetailPages[] = {
    {IDD_DETAIL_LZH, "LZH", LzhDetailPageProc}, {IDD_DETAIL_ZIP, "ZIP", ZipDetailPageProc},
    {IDD_DETAIL_CAB, "CAB", CabDetailPageProc}, {IDD_DETAIL_RAR, "RAR", RarDetailPageProc},
    {IDD_DETAIL_YZ1, "YZ1", Yz1DetailPageProc}, {IDD_DETAIL_GCA, "GCA", GcaDetailPageProc},
};
constexpr int DetailPageCount = sizeof DetailPages / sizeof DetailPages[0];

INT_PTR ArchiveDetailSheet(HWND owner) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    PROPSHEETPAGEA pages[DetailPageCount] = {};
    for (int i = 0; i < DetailPageCount; ++i) {
        pages[i].dwSize = sizeof pages[i];
        pages[i].dwFlags = PSP_USETITLE;
        pages[i].hInstance = instance;
        pages[i].pszTemplate = MAKEINTRESOURCEA(DetailPages[i].templateId);
        pages[i].pfnDlgProc = DetailPages[i].procedure;
        pages[i].pszTitle = DetailPages[i].title;
    }
    PROPSHEETHEADERA header = {};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | PSH_NOCONTEXTHELP;
    header.hwndParent = owner;
    header.hInstance = instance;
    header.pszCaption = SheetCaption;
    header.nPages = DetailPageCount;
    header.nStartPage = 0;
    header.ppsp = pages;
    return PropertySheetA(&header);
}

void FillComboList(HWND page, int comboId, const char* const* items, int count, int position) {
    HWND combo = GetDlgItem(page, comboId);
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < count; ++i) SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)items[i]);
    SendMessageA(combo, CB_SETCURSEL, (position >= 0 && position < count) ? position : -1, 0);
}

bool ComboPosition(HWND page, int comboId, int* position) {
    LRESULT selected = SendDlgItemMessageA(page, comboId, CB_GETCURSEL, 0, 0);
    if (selected == CB_ERR) return false;
    *position = (int)selected;
    return true;
}

constexpr int VolumeSizeDigits = 9;

void FillVolumeSizeEdit(HWND page, int editId, uint32_t value) {
    SendDlgItemMessageA(page, editId, EM_LIMITTEXT, VolumeSizeDigits, 0);
    char text[16];
    FormatText(text, sizeof text, "%u", (unsigned)value);
    SetDlgItemTextA(page, editId, text);
}

uint32_t VolumeSizeOfEdit(HWND page, int editId) {
    char text[VolumeSizeDigits + 1] = "";
    GetDlgItemTextA(page, editId, text, sizeof text);
    return (uint32_t)ParseDecimal(text);
}

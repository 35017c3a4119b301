// Page "圧縮編" of the main settings sheet, also embedded in the compression
// dialog so that the user can choose the format and the place for one
// archive.
#include <windows.h>

#include "drivers/format_capabilities.h"
#include "drivers/formats.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "ui/settings_pages.h"

// In FormatId order, so that a button's position is the format it stands for.
static const int FormatButtons[] = {IDC_FORMAT_LZH, IDC_FORMAT_ZIP, IDC_FORMAT_CAB, IDC_FORMAT_RAR,
                                    IDC_FORMAT_TAR, IDC_FORMAT_ARJ, IDC_FORMAT_ISH, IDC_FORMAT_YZ1,
                                    IDC_FORMAT_ACE, IDC_FORMAT_GCA, IDC_FORMAT_NOA, IDC_FORMAT_777};
static const int PlaceButtons[] = {IDC_COMPRESS_PLACE_ASK, IDC_COMPRESS_PLACE_DESKTOP, IDC_COMPRESS_PLACE_SOURCE,
                                   IDC_COMPRESS_PLACE_DEFAULT};
constexpr int FormatButtonCount = sizeof FormatButtons / sizeof FormatButtons[0];
constexpr int PlaceButtonCount = sizeof PlaceButtons / sizeof PlaceButtons[0];
static_assert(FormatButtonCount == DriverCount, "one button per format");

static int CheckedFormat(HWND page) {
    int format = -1;
    CheckedRadioValue(page, FormatButtons, FormatButtonCount, &format);
    return format;
}

// The box keeps its tick when it is greyed; storing then gives 0.
// With no format checked the box is enabled.
static void EnableSelfExtractingBox(HWND page) {
    int format = CheckedFormat(page);
    bool possible = format == -1 || CapabilitiesOf(format).makeSfx;
    EnableWindow(GetDlgItem(page, IDC_MAKE_SELF_EXTRACTING), possible);
}

static void FillCompressPage(HWND page) {
    const BehaviourSettingsBlock& behaviour = Settings.BehaviourSettings;
    for (int format = 0; format < FormatButtonCount; ++format) {
        if (!CapabilitiesOf(format).compress) EnableWindow(GetDlgItem(page, FormatButtons[format]), FALSE);
    }
    CheckRadioOfValue(page, FormatButtons, FormatButtonCount, behaviour.CompressFormat);  // -1 checks none.
    SetCheckBox(page, IDC_MAKE_SELF_EXTRACTING, behaviour.MakeSelfExtracting != 0);
    EnableSelfExtractingBox(page);
    CheckRadioOfValue(page, PlaceButtons, PlaceButtonCount, behaviour.CompressPlaceMode);
    SendDlgItemMessageA(page, IDC_DEFAULT_COMPRESS_FOLDER, EM_LIMITTEXT, SettingsPathCapacity - 1, 0);
    SetDlgItemTextA(page, IDC_DEFAULT_COMPRESS_FOLDER, Settings.DefaultCompressFolder);
}

static void StoreCompressPage(HWND page) {
    BehaviourSettingsBlock& behaviour = Settings.BehaviourSettings;
    int value;
    if (CheckedRadioValue(page, FormatButtons, FormatButtonCount, &value)) behaviour.CompressFormat = (int8_t)value;
    HWND box = GetDlgItem(page, IDC_MAKE_SELF_EXTRACTING);
    behaviour.MakeSelfExtracting =
        (IsWindowEnabled(box) && IsBoxChecked(page, IDC_MAKE_SELF_EXTRACTING)) ? 1 : 0;
    if (CheckedRadioValue(page, PlaceButtons, PlaceButtonCount, &value)) behaviour.CompressPlaceMode = (uint8_t)value;
    GetDlgItemTextA(page, IDC_DEFAULT_COMPRESS_FOLDER, Settings.DefaultCompressFolder,
                    (int)sizeof Settings.DefaultCompressFolder);
}

static bool IsFormatButton(int id) {
    for (int button : FormatButtons)
        if (button == id) return true;
    return false;
}

static INT_PTR OnCompressPageCommand(HWND page, int command) {
    if (IsFormatButton(command)) {
        EnableSelfExtractingBox(page);
        return TRUE;
    }
    switch (command) {
    case IDOK: StoreCompressPage(page); return TRUE;  // The host dialog's OK.
    case IDC_DEFAULT_COMPRESS_BROWSE: BrowseIntoFolderEdit(page, IDC_DEFAULT_COMPRESS_FOLDER); return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK CompressSettingsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: FillCompressPage(page); return TRUE;
    case WM_COMMAND: return OnCompressPageCommand(page, LOWORD(wParam));
    case WM_NOTIFY: return StorePageOnApply(page, (const NMHDR*)lParam, StoreCompressPage);
    }
    return FALSE;
}

// Page "カスタマイズ" of the main settings sheet: the colours of the list and
// tree views (shown in four swatches, effective from the next start) and the
// event sounds (effective at once).
#include <windows.h>
#include <commctrl.h>
#include <mmsystem.h>
#include <prsht.h>

#include "common/file_utils.h"
#include "common/main_window_state.h"
#include "common/window_utils.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "ui/settings_pages.h"

// ---- Colours ----------------------------------------------------------------

static const int ColourButtons[] = {IDC_LIST_BACK_COLOUR, IDC_LIST_TEXT_COLOUR, IDC_TREE_BACK_COLOUR,
                                    IDC_TREE_TEXT_COLOUR};
constexpr int ColourCount = sizeof ColourButtons / sizeof ColourButtons[0];
constexpr int SwatchSize = 20;
static const POINT SwatchCorners[ColourCount] = {{45, 42}, {95, 42}, {225, 42}, {275, 42}};

// The colours from when the page was created, for Cancel when there are no
// views to ask (the sheet without a main window).
static uint32_t ColoursBeforeSheet[ColourCount];

static uint32_t* ColourField(int colour) {
    ColourSettingsBlock& colours = Settings.ColourSettings;
    uint32_t* fields[ColourCount] = {&colours.ListBackColour, &colours.ListTextColour, &colours.TreeBackColour,
                                     &colours.TreeTextColour};
    return fields[colour];
}

RECT ColourSwatchRect(int swatch) {
    POINT corner = SwatchCorners[swatch];
    return RECT{corner.x, corner.y, corner.x + SwatchSize, corner.y + SwatchSize};
}

static void PaintSwatches(HWND page) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(page, &paint);
    for (int i = 0; i < ColourCount; ++i) {
        RECT swatch = ColourSwatchRect(i);
        HBRUSH brush = CreateSolidBrush(*ColourField(i));
        FillRect(dc, &swatch, brush);
        DeleteObject(brush);
        FrameRect(dc, &swatch, (HBRUSH)GetStockObject(GRAY_BRUSH));
    }
    EndPaint(page, &paint);
}

static void ChooseColour(HWND page, int colour) {
    COLORREF chosen;
    if (!PickColour(page, &chosen)) return;
    *ColourField(colour) = chosen;
    RECT swatch = ColourSwatchRect(colour);
    InvalidateRect(page, &swatch, FALSE);
}

// Colours reach the views only at start-up, so the views still show the
// colours from before the sheet.
static void PutColoursBack() {
    HWND list = MainWindow ? GetDlgItem(MainWindow, IDC_LIST_VIEW) : nullptr;
    HWND tree = MainWindow ? GetDlgItem(MainWindow, IDC_TREE_VIEW) : nullptr;
    uint32_t colours[ColourCount] = {ColoursBeforeSheet[0], ColoursBeforeSheet[1], ColoursBeforeSheet[2],
                                     ColoursBeforeSheet[3]};
    if (list) {
        colours[0] = ListView_GetBkColor(list);
        colours[1] = ListView_GetTextColor(list);
    }
    if (tree) {
        // -1 stands for the system colours.
        COLORREF back = TreeView_GetBkColor(tree);
        COLORREF text = TreeView_GetTextColor(tree);
        colours[2] = back == (COLORREF)-1 ? GetSysColor(COLOR_WINDOW) : back;
        colours[3] = text == (COLORREF)-1 ? GetSysColor(COLOR_WINDOWTEXT) : text;
    }
    for (int i = 0; i < ColourCount; ++i) *ColourField(i) = colours[i];
}

// ---- Sounds -----------------------------------------------------------------

static const char* const SoundEvents[SoundFileCount] = {
    "Pakeloを起動したとき・・・", "Pakeloを終了したとき・・・", "解凍処理が終了したとき・・・",
    "圧縮処理が終了したとき・・・"};
static const int SoundControls[] = {IDC_SOUND_EVENT, IDC_SOUND_FILE, IDC_SOUND_BROWSE, IDC_SOUND_PLAY};

static int ChosenSoundEvent(HWND page) {
    LRESULT event = SendDlgItemMessageA(page, IDC_SOUND_EVENT, CB_GETCURSEL, 0, 0);
    return event >= 0 && event < SoundFileCount ? (int)event : -1;
}

static void ShowChosenSound(HWND page) {
    int event = ChosenSoundEvent(page);
    if (event >= 0) SetDlgItemTextA(page, IDC_SOUND_FILE, Settings.SoundFiles[event]);
}

// Every change of the edit goes into the chosen event's entry at once.
static void TakeSoundEdit(HWND page) {
    int event = ChosenSoundEvent(page);
    if (event >= 0) GetDlgItemTextA(page, IDC_SOUND_FILE, Settings.SoundFiles[event], (int)SettingsPathCapacity);
}

static void EnableSoundControls(HWND page) {
    BOOL enabled = !IsBoxChecked(page, IDC_SOUND_DISABLE);
    for (int id : SoundControls) EnableWindow(GetDlgItem(page, id), enabled);
}

static void BrowseForSound(HWND page) {
    char path[SettingsPathCapacity];
    if (OpenFilesDialog(page, "サウンドを選択して！！", path, sizeof path, 0, 0, 0, 0))
        SetDlgItemTextA(page, IDC_SOUND_FILE, path);
}

static void PlayChosenSound(HWND page) {
    char path[SettingsPathCapacity];
    GetDlgItemTextA(page, IDC_SOUND_FILE, path, sizeof path);
    if (!FileExists(path)) {
        MessageBoxA(page, "指定されたファイルが見つかりませんでした", "報告", MB_OK);
        return;
    }
    if (!PlaySoundA(path, nullptr, SND_ASYNC | SND_FILENAME | SND_NODEFAULT))
        MessageBoxA(page, "指定されたファイルを再生できませんでした", "報告", MB_OK);
}

// ---- The page ---------------------------------------------------------------

static void FillCustomisePage(HWND page) {
    for (int i = 0; i < ColourCount; ++i) ColoursBeforeSheet[i] = *ColourField(i);
    HWND events = GetDlgItem(page, IDC_SOUND_EVENT);
    for (const char* event : SoundEvents) SendMessageA(events, CB_ADDSTRING, 0, (LPARAM)event);
    SendMessageA(events, CB_SETCURSEL, 0, 0);
    SendDlgItemMessageA(page, IDC_SOUND_FILE, EM_LIMITTEXT, SettingsPathCapacity - 1, 0);
    ShowChosenSound(page);
    SetCheckBox(page, IDC_SOUND_DISABLE, Settings.BehaviourSettings.SoundEnabled == 0);
    EnableSoundControls(page);
}

static void StoreCustomisePage(HWND page) {
    Settings.BehaviourSettings.SoundEnabled = IsBoxChecked(page, IDC_SOUND_DISABLE) ? 0 : 1;
}

static INT_PTR OnCustomisePageCommand(HWND page, int command, int code) {
    for (int i = 0; i < ColourCount; ++i) {
        if (command == ColourButtons[i]) {
            ChooseColour(page, i);
            return TRUE;
        }
    }
    switch (command) {
    case IDC_SOUND_EVENT:
        if (code == CBN_SELCHANGE) ShowChosenSound(page);
        return TRUE;
    case IDC_SOUND_FILE:
        if (code == EN_CHANGE) TakeSoundEdit(page);
        return TRUE;
    case IDC_SOUND_BROWSE: BrowseForSound(page); return TRUE;
    case IDC_SOUND_PLAY: PlayChosenSound(page); return TRUE;
    case IDC_SOUND_DISABLE: EnableSoundControls(page); return TRUE;
    }
    return FALSE;
}

static INT_PTR OnCustomisePageNotify(HWND page, const NMHDR* header) {
    if (header->code == PSN_RESET) {
        PutColoursBack();
        return TRUE;
    }
    return StorePageOnApply(page, header, StoreCustomisePage);
}

INT_PTR CALLBACK CustomiseSettingsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: FillCustomisePage(page); return TRUE;
    case WM_PAINT: PaintSwatches(page); return TRUE;
    case WM_COMMAND: return OnCustomisePageCommand(page, LOWORD(wParam), HIWORD(wParam));
    case WM_NOTIFY: return OnCustomisePageNotify(page, (const NMHDR*)lParam);
    }
    return FALSE;
}

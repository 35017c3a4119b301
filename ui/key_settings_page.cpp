// Page "キー" of the main settings sheet: the sixteen keyboard shortcuts. A
// change rewrites its record and the running accelerator table at once;
// "Pakelo.key" is written at program end.
#include <windows.h>

#include <cstring>

#include "resources/pakelo/resource_ids.h"
#include "settings/key_table.h"
#include "settings/settings.h"
#include "ui/settings_pages.h"

static const int ModifierBoxes[] = {IDC_KEY_CHOICE, IDC_KEY_CTRL, IDC_KEY_SHIFT, IDC_KEY_ALT};
constexpr size_t KeyNameCapacity = 64;

static int SelectedRecord(HWND page) {
    LRESULT record = SendDlgItemMessageA(page, IDC_KEY_COMMANDS, LB_GETCURSEL, 0, 0);
    return record >= 0 && record < KeyRecordCount ? (int)record : -1;
}

// The entry whose text is the key's whole name, so that F1 never selects F10.
static int ChoiceOfName(HWND combo, const char* name) {
    int count = (int)SendMessageA(combo, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) {
        char text[KeyNameCapacity];
        LRESULT length = SendMessageA(combo, CB_GETLBTEXTLEN, i, 0);
        if (length < 0 || length >= (LRESULT)sizeof text) continue;
        SendMessageA(combo, CB_GETLBTEXT, i, (LPARAM)text);
        if (strcmp(text, name) == 0) return i;
    }
    return -1;
}

static void ShowRecord(HWND page, int record) {
    for (int id : ModifierBoxes) EnableWindow(GetDlgItem(page, id), TRUE);
    const KeyRecord& binding = KeyTable[record];
    SetCheckBox(page, IDC_KEY_CTRL, (binding.flags & KeyFlagCtrl) != 0);
    SetCheckBox(page, IDC_KEY_SHIFT, (binding.flags & KeyFlagShift) != 0);
    SetCheckBox(page, IDC_KEY_ALT, (binding.flags & KeyFlagAlt) != 0);
    HWND combo = GetDlgItem(page, IDC_KEY_CHOICE);
    char name[KeyNameCapacity];
    KeyChoiceName(binding.key, name, sizeof name);
    if (name[0] == '\0') return;  // No name: the selection stays.
    int choice = binding.key == 0 ? 0 : ChoiceOfName(combo, name);
    SendMessageA(combo, CB_SETCURSEL, choice < 0 ? 0 : choice, 0);
}

static void RebindSelectedRecord(HWND page) {
    int record = SelectedRecord(page);
    if (record < 0) return;
    LRESULT choice = SendDlgItemMessageA(page, IDC_KEY_CHOICE, CB_GETCURSEL, 0, 0);
    uint16_t key = choice > 0 && choice < KeyChoiceCount ? KeyChoiceList[choice] : 0;
    SetKeyBinding(record, key, IsBoxChecked(page, IDC_KEY_CTRL), IsBoxChecked(page, IDC_KEY_SHIFT),
                  IsBoxChecked(page, IDC_KEY_ALT));
    RebuildKeyAccelerators();
}

static void FillKeyPage(HWND page) {
    HWND commands = GetDlgItem(page, IDC_KEY_COMMANDS);
    for (const char* text : KeyCommandTexts) SendMessageA(commands, LB_ADDSTRING, 0, (LPARAM)text);
    HWND combo = GetDlgItem(page, IDC_KEY_CHOICE);
    for (uint16_t key : KeyChoiceList) {
        char name[KeyNameCapacity];
        KeyChoiceName(key, name, sizeof name);
        SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)name);
    }
}

static INT_PTR OnKeyPageCommand(HWND page, int command, int code) {
    switch (command) {
    case IDC_KEY_COMMANDS:
        if (code == LBN_SELCHANGE && SelectedRecord(page) >= 0) ShowRecord(page, SelectedRecord(page));
        return TRUE;
    case IDC_KEY_CHOICE:
        if (code == CBN_SELCHANGE) RebindSelectedRecord(page);
        return TRUE;
    case IDC_KEY_CTRL:
    case IDC_KEY_SHIFT:
    case IDC_KEY_ALT:
        if (code == BN_CLICKED) RebindSelectedRecord(page);
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK KeySettingsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: FillKeyPage(page); return TRUE;
    case WM_COMMAND: return OnKeyPageCommand(page, LOWORD(wParam), HIWORD(wParam));
    }
    return FALSE;
}

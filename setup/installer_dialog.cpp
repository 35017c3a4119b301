#include "setup/installer_dialog.h"

#include "resources/instoro/resource_ids.h"
#include "setup/icon_dialog.h"
#include "setup/install.h"
#include "setup/library_state.h"
#include "setup/registration.h"
#include "setup/registry_tools.h"

static_assert(IDC_FORMAT_COUNT == FormatCount, "one box and one icon button per format");
static_assert(IDC_ENTRY_COUNT == EntryFileCount, "one box per entry file");
static_assert(IDC_MENU_ITEM_COUNT == MenuItemCount, "one box per menu item");

static bool IsTicked(HWND dialog, int control) { return IsDlgButtonChecked(dialog, control) == BST_CHECKED; }
static void Tick(HWND dialog, int control, bool ticked) {
    CheckDlgButton(dialog, control, ticked ? BST_CHECKED : BST_UNCHECKED);
}

// TAR counts as associated only when all four of its extensions are.
static bool IsFormatAssociated(int formatId) {
    if (formatId != 4) return IsAssociated(FormatExtensions[formatId]);
    for (const char* extension : TarExtensions)
        if (!IsAssociated(extension)) return false;
    return true;
}

// The menu items can be chosen only while "利用する" is ticked; their ticks stay.
static void EnableMenuItems(HWND dialog, bool enabled) {
    EnableWindow(GetDlgItem(dialog, IDC_MENU_GROUP_ARCHIVES), enabled);
    EnableWindow(GetDlgItem(dialog, IDC_MENU_GROUP_ALL_FILES), enabled);
    for (int i = 0; i < MenuItemCount; i++) EnableWindow(GetDlgItem(dialog, IDC_MENU_ITEM_FIRST + i), enabled);
}

static void ShowInstalledState(HWND dialog) {
    LoadFormatIcons();
    for (int formatId = 0; formatId < FormatCount; formatId++)
        Tick(dialog, IDC_FORMAT_CHECK_FIRST + formatId, IsFormatAssociated(formatId));
    for (int i = 0; i < EntryFileCount; i++) Tick(dialog, IDC_ENTRY_FIRST + i, EntryFileExists(EntryFiles[i]));
    uint32_t mode = ReadShelltyMode();
    Tick(dialog, IDC_USE_MENU, mode != 0);
    for (int i = 0; i < MenuItemCount; i++) Tick(dialog, IDC_MENU_ITEM_FIRST + i, (mode & MenuItemBits[i]) != 0);
    EnableMenuItems(dialog, mode != 0);
}

static InstallChoices ReadChoices(HWND dialog) {
    InstallChoices choices = {};
    for (int formatId = 0; formatId < FormatCount; formatId++)
        choices.formats[formatId] = IsTicked(dialog, IDC_FORMAT_CHECK_FIRST + formatId);
    for (int i = 0; i < EntryFileCount; i++) choices.entries[i] = IsTicked(dialog, IDC_ENTRY_FIRST + i);
    choices.useMenu = IsTicked(dialog, IDC_USE_MENU);
    for (int i = 0; i < MenuItemCount; i++) choices.menuItems[i] = IsTicked(dialog, IDC_MENU_ITEM_FIRST + i);
    return choices;
}

// A frame of 34 x 34 pixels with the format's icon one pixel inside it.
static void DrawFormatButton(const DRAWITEMSTRUCT* item) {
    int formatId = (int)item->CtlID - IDC_FORMAT_ICON_FIRST;
    if (formatId < 0 || formatId >= FormatCount) return;
    int left = item->rcItem.left;
    int top = item->rcItem.top;
    Rectangle(item->hDC, left, top, left + 34, top + 34);
    DrawFileIcon(item->hDC, FormatIcons[formatId].iconFile, FormatIcons[formatId].iconNumber, left + 1, top + 1);
}

static void RepaintFormatButtons(HWND dialog) {
    for (int formatId = 0; formatId < FormatCount; formatId++)
        InvalidateRect(GetDlgItem(dialog, IDC_FORMAT_ICON_FIRST + formatId), nullptr, TRUE);
}

static void ChangeFormatIcon(HWND dialog, int formatId) {
    ChosenIconFormat = (uint8_t)formatId;
    if (ShowIconDialog(dialog) == IDOK)
        InvalidateRect(GetDlgItem(dialog, IDC_FORMAT_ICON_FIRST + formatId), nullptr, TRUE);
}

static void Install(HWND dialog) {
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    InstallChosen(ReadChoices(dialog));
    SetCursor(previous);
    EndDialog(dialog, IDOK);
}

static void OnCommand(HWND dialog, int command) {
    if (command >= IDC_FORMAT_ICON_FIRST && command < IDC_FORMAT_ICON_FIRST + FormatCount) {
        ChangeFormatIcon(dialog, command - IDC_FORMAT_ICON_FIRST);
        return;
    }
    switch (command) {
    case IDC_TICK_ALL_FORMATS:
        for (int formatId = 0; formatId < FormatCount; formatId++) Tick(dialog, IDC_FORMAT_CHECK_FIRST + formatId, true);
        break;
    case IDC_STANDARD_ICONS:
        for (FormatIcon& icon : FormatIcons) SetStandardIcon(&icon);
        RepaintFormatButtons(dialog);
        break;
    case IDC_USE_MENU: EnableMenuItems(dialog, IsTicked(dialog, IDC_USE_MENU)); break;
    case IDOK: Install(dialog); break;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); break;
    }
}

static INT_PTR CALLBACK InstallerDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: ShowInstalledState(dialog); return TRUE;
    case WM_DRAWITEM: DrawFormatButton((const DRAWITEMSTRUCT*)lParam); return TRUE;
    case WM_COMMAND: OnCommand(dialog, LOWORD(wParam)); return TRUE;
    }
    return FALSE;
}

INT_PTR ShowInstallerDialog(HWND owner) {
    return DialogBoxParamA(LibraryModule, MAKEINTRESOURCEA(IDD_INSTALLER), owner, InstallerDialogProc, 0);
}

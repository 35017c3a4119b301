#include "setup/setup_entry.h"

#include "resources/instoro/resource_ids.h"
#include "setup/install.h"
#include "setup/installer_dialog.h"
#include "setup/library_state.h"

static INT_PTR CALLBACK ChoiceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
        // Every button ends the dialog with its own number; closing the window
        // arrives as IDCANCEL, "終了".
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
        case IDC_CHOICE_UNINSTALL: EndDialog(dialog, LOWORD(wParam)); return TRUE;
        }
        break;
    }
    return FALSE;
}

int RunInstoro(HWND owner) {
    for (;;) {
        INT_PTR command = DialogBoxParamA(LibraryModule, MAKEINTRESOURCEA(IDD_CHOICE), owner, ChoiceDialogProc, 0);
        if (command == IDOK) {
            if (ShowInstallerDialog(owner) != IDOK) continue;
            return MessageBoxA(owner, "Pakeloのインストールが完了しました", "報告", MB_OK);
        }
        if (command == IDC_CHOICE_UNINSTALL) {
            if (MessageBoxA(owner, "本当にPakeloをアンインストールしてもいいんですね？", "Final Answer?", MB_YESNO) != IDYES)
                continue;
            UninstallAll();
            return MessageBoxA(owner, "Pakeloのアンインストールが完了しました", "報告", MB_OK);
        }
        return (int)command;
    }
}

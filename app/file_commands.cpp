// Open, close, help, home page and select all.
#include "app/file_commands.h"

#include <commctrl.h>
#include <shellapi.h>

#include "archive/current_archive.h"
#include "common/file_utils.h"
#include "common/text.h"
#include "common/window_utils.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"

const char HomePageAddress[] = "https://pakelo.example.org/";

static const char WarningCaption[] = "警告";

// ShellExecute reports success with a value above 32.
static bool ShellOpened(HINSTANCE result) { return (INT_PTR)result > 32; }

void OpenArchiveCommand(HWND window) {
    char path[MAX_PATH] = {};
    if (!OpenFilesDialog(window, "開く書庫を選んでくださいっと", path, sizeof path, 1, 1, 0, 1)) return;
    if (!OpenArchive(window, path))
        MessageBoxA(window, "書庫でないか対応してない書庫形式です", WarningCaption, MB_OK | MB_ICONWARNING);
}

void CloseArchiveCommand(HWND window) { CloseArchive(window, 0); }

// The shell opens a help file of the program's folder by its full path.
static bool OpenProgramFile(HWND window, const char* name) {
    char path[MAX_PATH];
    if (!CopyText(path, ProgramFolder) || !AppendText(path, name) || !FileExists(path)) return false;
    return ShellOpened(ShellExecuteA(window, nullptr, path, nullptr, ProgramFolder, SW_SHOWNORMAL));
}

// Pakelo.hlp when there is one and the system can show it, else the HTML
// manual that ships beside the program; the message only when neither opens.
void OpenHelpCommand(HWND window) {
    SetCurrentDirectoryA(ProgramFolder);
    if (OpenProgramFile(window, "Pakelo.hlp") || OpenProgramFile(window, "Pakelo.html")) return;
    MessageBoxA(window, "ヘルプファイルが見つかりません", WarningCaption, MB_OK | MB_ICONWARNING);
}

void OpenHomePageCommand(HWND window) {
    ShellExecuteA(window, nullptr, HomePageAddress, nullptr, nullptr, SW_SHOWNORMAL);
}

void SelectAllMembersCommand(HWND window) {
    HWND list = GetDlgItem(window, IDC_LIST_VIEW);
    if (!list || GetFocus() != list) return;
    ListView_SetItemState(list, -1, LVIS_SELECTED, LVIS_SELECTED);
}

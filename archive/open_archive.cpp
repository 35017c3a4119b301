#include <windows.h>
#include <commctrl.h>

#include "archive/archive_views.h"
#include "archive/command_state.h"
#include "archive/current_archive.h"
#include "common/main_window_state.h"
#include "common/shared_dialogs.h"
#include "common/window_utils.h"
#include "drivers/component_status.h"
#include "settings/history_file.h"
#include "settings/settings.h"

static ArchiveCommandState CurrentCommandState() {
    ArchiveCommandContext context = {CurrentArchive.IsOpen != 0, CurrentArchive.FormatId,
                                     CurrentArchive.IsSelfExtracting != 0, &ComponentStatus};
    return ComputeArchiveCommandState(context);
}

static void BuildInsideProgressDialog(HWND dialog, HWND mainWindow, HWND progressBar, void*) {
    BuildArchiveViews(dialog, mainWindow, progressBar);
}

// Builds the views of the loaded archive, inside the opening progress dialog
// when the settings ask for it. false when the user cancelled.
static bool BuildViews(HWND window) {
    CancelRequested = 0;
    CurrentArchive.ViewsBusy = 1;
    bool built;
    if (Settings.BehaviourSettings.ShowOpenProgress == 1)
        built = ShowOpeningProgress(window, CurrentArchive.ArchivePath, BuildInsideProgressDialog, nullptr) == 1;
    else
        built = BuildArchiveViews(nullptr, window, nullptr) == 1;
    CurrentArchive.ViewsBusy = 0;
    return built;
}

int OpenArchive(HWND window, const char* path) {
    // A build or a sort that is dispatching messages owns the views until it ends.
    if (CurrentArchive.ViewsBusy) return 0;
    BusyScope busy;
    if (!LoadArchive(window, path)) return 0;
    CloseArchive(window, 1);
    if (!BuildViews(window)) {
        // A cancelled build leaves nothing on show: the open counts as done.
        CurrentArchive.IsOpen = 1;
        CloseArchive(window, 0);
        return 1;
    }
    CurrentArchive.IsOpen = 1;
    ApplyArchiveCommandState(window, ContextMenus, CurrentCommandState());
    AddToHistory(CurrentArchive.ArchivePath);
    ForceForeground(window);
    return 1;
}

void CloseArchive(HWND window, int resetStatusBar) {
    if (!CurrentArchive.IsOpen || CurrentArchive.ViewsBusy) return;
    CurrentArchive.IsOpen = 0;
    HWND tree = ArchiveTreeView(window);
    HWND list = ArchiveListView(window);
    SendMessageA(tree, TVM_DELETEITEM, 0, (LPARAM)TVI_ROOT);
    SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    ForgetMemberRows();
    // The controls let go of the image lists before they are destroyed. A list
    // view destroyed with its lists attached has already destroyed them itself.
    if (IsWindow(list)) {
        SendMessageA(list, LVM_SETIMAGELIST, LVSIL_NORMAL, 0);
        SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
    } else {
        CurrentArchive.LargeIcons = nullptr;
        CurrentArchive.SmallIcons = nullptr;
    }
    SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
    ReleaseTypeTables();
    if (resetStatusBar == 0) {
        HWND statusBar = ArchiveStatusBar(window);
        int edge = 2000;
        SendMessageA(statusBar, SB_SETPARTS, 1, (LPARAM)&edge);
        SendMessageA(statusBar, SB_SETTEXTA, 0, (LPARAM) "");
    }
    SetWindowTextA(window, "Pakelo");
    ApplyArchiveCommandState(window, ContextMenus, CurrentCommandState());
}

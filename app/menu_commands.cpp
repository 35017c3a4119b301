// The command table of the main window: numbered ranges first, then one line
// per command.
#include "app/main_window.h"
#include "app/file_commands.h"
#include "app/send_to_menu.h"
#include "app/startup.h"
#include "app/view_commands.h"
#include "archive/archive_operations.h"
#include "archive/compress_commands.h"
#include "archive/extract_commands.h"
#include "archive/member_actions.h"
#include "drivers/about_box.h"
#include "plugins/plugin_manager.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/archive_detail_sheet.h"
#include "settings/history_file.h"
#include "settings/main_settings_sheet.h"
#include "settings/toolbar_window.h"

static void OpenSelectedMembers(HWND window) { ActOnSelectedMembers(window, MemberActionOpen); }
static void TrialRunSelectedMembers(HWND window) { ActOnSelectedMembers(window, MemberActionTrialRun); }

// Commands that may show dialogs or run long keep drops out while they run.
static void RunBusy(HWND window, void (*command)(HWND)) {
    BusyScope busy;
    command(window);
}

static void ShowArchiveDetailSheet(HWND window) { ArchiveDetailSheet(window); }

static bool InRange(int command, int first, int count) { return command >= first && command < first + count; }

static void ShowAbout(HWND window) { ShowAboutBox(window); }

static HMENU PluginMenu(HWND window) {
    return GetSubMenu(GetSubMenu(GetMenu(window), 0), SYSTEM_MENU_PLUGIN_POSITION);
}

void RunMenuCommand(HWND window, int command) {
    if (InRange(command, IDM_PLUGIN_FIRST, IDM_PLUGIN_COUNT)) {
        RunPluginMenu(window, command - IDM_PLUGIN_FIRST, PluginMenu(window));
        return;
    }
    if (InRange(command, IDM_HISTORY_FIRST, IDM_HISTORY_COUNT)) {
        // Busy while the message about a missing archive shows.
        BusyScope busy;
        HistoryCommand(window, command - IDM_HISTORY_FIRST);
        return;
    }
    if (InRange(command, IDM_SEND_TO_FIRST, IDM_SEND_TO_COUNT)) {
        BusyScope busy;
        SendSelectedMembers(window, command - IDM_SEND_TO_FIRST);
        return;
    }
    switch (command) {
    case IDM_OPEN_ARCHIVE: RunBusy(window, OpenArchiveCommand); break;
    case IDM_CLOSE_ARCHIVE: CloseArchiveCommand(window); break;
    case IDM_HELP: RunBusy(window, OpenHelpCommand); break;
    case IDM_PLUGIN_INFO: RunBusy(window, ShowPluginInfo); break;
    case IDM_ABOUT: RunBusy(window, ShowAbout); break;
    case IDM_HOME_PAGE: OpenHomePageCommand(window); break;
    case IDM_SELECT_ALL: SelectAllMembersCommand(window); break;
    case IDM_HISTORY_CLEAR: ClearHistory(); break;
    case IDM_ARCHIVE_SETTINGS: RunBusy(window, ShowArchiveDetailSheet); break;
    case IDM_START_SETUP: RunBusy(window, StartSetupLibrary); break;
    case IDM_MAIN_SETTINGS: RunBusy(window, MainSettingsSheet); break;
    case IDM_EXIT: PostMessageA(window, WM_CLOSE, 0, 0); break;
    case IDM_COMPRESS_FILES: RunBusy(window, CompressChosenFiles); break;
    case IDM_COMPRESS_FOLDER: RunBusy(window, CompressChosenFolder); break;
    case IDM_EXTRACT_ALL: RunBusy(window, ExtractAllMembers); break;
    case IDM_OPEN_MEMBERS: RunBusy(window, OpenSelectedMembers); break;
    case IDM_EXTRACT_SELECTED: RunBusy(window, ExtractSelectedMembers); break;
    case IDM_TRIAL_RUN: RunBusy(window, TrialRunSelectedMembers); break;
    case IDM_EXTRACT_FOLDER: RunBusy(window, ExtractTreeFolder); break;
    case IDM_TEST_ARCHIVE: RunBusy(window, TestArchive); break;
    case IDM_RECOMPRESS: RunBusy(window, RecompressOpenArchive); break;
    case IDM_MAKE_SFX: RunBusy(window, MakeSelfExtractingFromArchive); break;
    case IDM_DELETE_MEMBERS: RunBusy(window, DeleteSelectedMembers); break;
    case IDM_SHOW_TOOLBAR:
        ToggleToolbarShown(window);
        RelayoutMainWindow(window);
        break;
    case IDM_FLAT_TOOLBAR: ToggleFlatToolbar(window); break;
    case IDM_TOOLBAR_TEXT: ToggleToolbarText(window); break;
    case IDM_CUSTOMISE_TOOLBAR: RunBusy(window, CustomizeToolbar); break;
    case IDM_SHOW_TREE_VIEW: ToggleTreeView(window); break;
    case IDM_SHOW_STATUS_BAR: ToggleStatusBar(window); break;
    case IDM_ALWAYS_ON_TOP: ToggleAlwaysOnTop(window); break;
    case IDM_VIEW_LARGE_ICONS:
    case IDM_VIEW_SMALL_ICONS:
    case IDM_VIEW_LIST:
    case IDM_VIEW_DETAILS: SetListViewMode(window, command); break;
    case IDM_SORT_NAME:
    case IDM_SORT_ORIGINAL_SIZE:
    case IDM_SORT_PACKED_SIZE:
    case IDM_SORT_RATIO:
    case IDM_SORT_METHOD:
    case IDM_SORT_DATE:
    case IDM_SORT_FOLDER:
    case IDM_SORT_TYPE:
    case IDM_SORT_STORAGE_ORDER: SetSortOrder(window, command); break;
    case IDM_SORT_REVERSE: ToggleSortReverse(window); break;
    }
}

// The command table of the main window: numbered ranges first, then one line
// per command.
#include "app/menu_commands.h"

#include "app/file_commands.h"
#include "app/history_menu.h"
#include "app/main_window.h"
#include "app/send_to_menu.h"
#include "app/startup.h"
#include "app/view_commands.h"
#include "archive/archive_operations.h"
#include "archive/compress_commands.h"
#include "archive/current_archive.h"
#include "archive/extract_commands.h"
#include "archive/member_actions.h"
#include "drivers/about_box.h"
#include "plugins/plugin_manager.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/history_file.h"
#include "ui/archive_detail_sheet.h"
#include "ui/main_settings_sheet.h"
#include "ui/toolbar_window.h"

static void OpenSelectedMembers(HWND window) { ActOnSelectedMembers(window, MemberActionOpen); }
static void TrialRunSelectedMembers(HWND window) { ActOnSelectedMembers(window, MemberActionTrialRun); }

static void ShowArchiveDetailSheet(HWND window) { ArchiveDetailSheet(window); }

static bool InRange(int command, int first, int count) { return command >= first && command < first + count; }

static void ShowAbout(HWND window) { ShowAboutBox(window); }

static HMENU PluginMenu(HWND window) {
    return GetSubMenu(GetSubMenu(GetMenu(window), 0), SYSTEM_MENU_PLUGIN_POSITION);
}

static void ShowOrHideToolbar(HWND window) {
    ToggleToolbarShown(window);
    RelayoutMainWindow(window);
}

static void CloseTheWindow(HWND window) { PostMessageA(window, WM_CLOSE, 0, 0); }
static void ClearHistoryList(HWND) { ClearHistory(); }

// Most handlers need only the window; this lets them stand in the table
// beside the ones that also take the command.
template <void (*Handler)(HWND)>
void WindowOnly(HWND window, int) {
    Handler(window);
}

// Commands that may show dialogs or run long are busy: drops are kept out
// while they run.
const bool Busy = true;
const bool Free = false;

const MenuCommandRow MenuCommandTable[] = {
    {IDM_OPEN_ARCHIVE, WindowOnly<OpenArchiveCommand>, Busy},
    {IDM_CLOSE_ARCHIVE, WindowOnly<CloseArchiveCommand>, Free},
    {IDM_HELP, WindowOnly<OpenHelpCommand>, Busy},
    {IDM_PLUGIN_INFO, WindowOnly<ShowPluginInfo>, Busy},
    {IDM_ABOUT, WindowOnly<ShowAbout>, Busy},
    {IDM_HOME_PAGE, WindowOnly<OpenHomePageCommand>, Free},
    {IDM_SELECT_ALL, WindowOnly<SelectAllMembersCommand>, Free},
    {IDM_HISTORY_CLEAR, WindowOnly<ClearHistoryList>, Free},
    {IDM_ARCHIVE_SETTINGS, WindowOnly<ShowArchiveDetailSheet>, Busy},
    {IDM_START_SETUP, WindowOnly<StartSetupLibrary>, Busy},
    {IDM_MAIN_SETTINGS, WindowOnly<MainSettingsSheet>, Busy},
    {IDM_EXIT, WindowOnly<CloseTheWindow>, Free},
    {IDM_COMPRESS_FILES, WindowOnly<CompressChosenFiles>, Busy},
    {IDM_COMPRESS_FOLDER, WindowOnly<CompressChosenFolder>, Busy},
    {IDM_EXTRACT_ALL, WindowOnly<ExtractAllMembers>, Busy},
    {IDM_OPEN_MEMBERS, WindowOnly<OpenSelectedMembers>, Busy},
    {IDM_EXTRACT_SELECTED, WindowOnly<ExtractSelectedMembers>, Busy},
    {IDM_TRIAL_RUN, WindowOnly<TrialRunSelectedMembers>, Busy},
    {IDM_EXTRACT_FOLDER, WindowOnly<ExtractTreeFolder>, Busy},
    {IDM_TEST_ARCHIVE, WindowOnly<TestArchive>, Busy},
    {IDM_RECOMPRESS, WindowOnly<RecompressOpenArchive>, Busy},
    {IDM_MAKE_SFX, WindowOnly<MakeSelfExtractingFromArchive>, Busy},
    {IDM_DELETE_MEMBERS, WindowOnly<DeleteSelectedMembers>, Busy},
    {IDM_SHOW_TOOLBAR, WindowOnly<ShowOrHideToolbar>, Free},
    {IDM_FLAT_TOOLBAR, WindowOnly<ToggleFlatToolbar>, Free},
    {IDM_TOOLBAR_TEXT, WindowOnly<ToggleToolbarText>, Free},
    {IDM_CUSTOMISE_TOOLBAR, WindowOnly<CustomizeToolbar>, Busy},
    {IDM_SHOW_TREE_VIEW, WindowOnly<ToggleTreeView>, Free},
    {IDM_SHOW_STATUS_BAR, WindowOnly<ToggleStatusBar>, Free},
    {IDM_ALWAYS_ON_TOP, WindowOnly<ToggleAlwaysOnTop>, Free},
    {IDM_VIEW_LARGE_ICONS, SetListViewMode, Free},
    {IDM_VIEW_SMALL_ICONS, SetListViewMode, Free},
    {IDM_VIEW_LIST, SetListViewMode, Free},
    {IDM_VIEW_DETAILS, SetListViewMode, Free},
    {IDM_SORT_NAME, SetSortOrder, Free},
    {IDM_SORT_ORIGINAL_SIZE, SetSortOrder, Free},
    {IDM_SORT_PACKED_SIZE, SetSortOrder, Free},
    {IDM_SORT_RATIO, SetSortOrder, Free},
    {IDM_SORT_METHOD, SetSortOrder, Free},
    {IDM_SORT_DATE, SetSortOrder, Free},
    {IDM_SORT_FOLDER, SetSortOrder, Free},
    {IDM_SORT_TYPE, SetSortOrder, Free},
    {IDM_SORT_STORAGE_ORDER, SetSortOrder, Free},
    {IDM_SORT_REVERSE, WindowOnly<ToggleSortReverse>, Free},
};
const size_t MenuCommandCount = sizeof MenuCommandTable / sizeof MenuCommandTable[0];

const MenuCommandRow* FindMenuCommand(int command) {
    for (const MenuCommandRow& row : MenuCommandTable)
        if (row.command == command) return &row;
    return nullptr;
}

void RunMenuCommand(HWND window, int command) {
    if (InRange(command, IDM_PLUGIN_FIRST, IDM_PLUGIN_COUNT)) {
        RunPluginMenu(window, command - IDM_PLUGIN_FIRST, PluginMenu(window), CurrentArchive.IsOpen,
                      CurrentArchive.ArchivePath);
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
        int target = command - IDM_SEND_TO_FIRST;
        SendSelectedMembers(window, target < SendToTargets.count ? SendToTargets.paths[target] : nullptr);
        return;
    }
    const MenuCommandRow* row = FindMenuCommand(command);
    if (!row) return;
    // A free command leaves the state as it finds it.
    BusyScope busy(row->busy ? BusyCommand : BusyState);
    row->handler(window, command);
}

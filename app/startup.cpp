// Pakelo's life cycle: the program's folders, the settings, the rule for a
// second running copy, the main window with its menus, drivers and children,
// the command line given at start, the message loop, and the teardown in a
// fixed order.
#include "app/startup.h"

#include <ole2.h>

#include <cstring>

#include "app/command_handover.h"
#include "app/command_line.h"
#include "app/history_menu.h"
#include "app/main_window.h"
#include "app/send_to_menu.h"
#include "app/view_settings.h"
#include "archive/archive_views.h"
#include "archive/current_archive.h"
#include "common/file_utils.h"
#include "common/path_utils.h"
#include "common/text.h"
#include "common/window_utils.h"
#include "dragdrop/drop_target.h"
#include "drivers/archive_driver.h"
#include "drivers/format_capabilities.h"
#include "plugins/plugin_manager.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/history_file.h"
#include "settings/key_table.h"
#include "settings/settings.h"

ATOM WorkFolderAtom = 0;

static const char SecondStartRefused[] = "複数起動は禁止されています\n(オプションで変更可能)";
static const char SecondStartCaption[] = "お告げ";
// Each further instance with MultiInstanceMode 1 opens this far down and right.
static const LONG InstanceOffset = 20;

static HINSTANCE ProgramInstance = nullptr;
static bool OleStarted = false;

void SetProgramFolders(const char* programPath) {
    CopyText(ProgramFolder, programPath);
    char* lastBackslash = FindSingleByteChar(ProgramFolder, '\\', 1);
    if (lastBackslash)
        lastBackslash[1] = '\0';
    else
        ProgramFolder[0] = '\0';
    CopyText(ConfigFolder, ProgramFolder);
    AppendText(ConfigFolder, "config\\");
}

ATOM ReserveWorkFolder() {
    char name[32] = "tmp\\";
    for (int counter = 0; GlobalFindAtomA(name) != 0; ++counter) FormatText(name, sizeof name, "tmp~%d\\", counter);
    WorkFolderAtom = GlobalAddAtomA(name);
    CopyText(WorkFolder, ProgramFolder);
    AppendText(WorkFolder, name);
    return WorkFolderAtom;
}

static void ReleaseWorkFolder() {
    DeleteTree(WorkFolder);
    if (WorkFolderAtom) GlobalDeleteAtom(WorkFolderAtom);
    WorkFolderAtom = 0;
}

// Another instance runs: refuses, hands the command line over, or lets this one
// go on 20 pixels further down and right. Gives true when this instance goes on.
static bool ApplyMultiInstanceRule(HWND running, const char* commandLine) {
    uint8_t mode = Settings.BehaviourSettings.MultiInstanceMode;
    if (mode == 2 && commandLine[0] != '\0') {
        HandOverCommandLine(running, commandLine);
        return false;
    }
    if (mode != 1) {
        MessageBoxA(running, SecondStartRefused, SecondStartCaption, MB_OK);
        return false;
    }
    RECT& rect = Settings.WindowPlacement.MainWindowRect;
    rect.left += InstanceOffset;
    rect.top += InstanceOffset;
    rect.right += InstanceOffset;
    rect.bottom += InstanceOffset;
    SaveSettings();  // At once, so that the next instance starts from the shifted rectangle.
    return true;
}

// The placeholder separator that is the first item of a pop-up of the resource.
static void RemovePlaceholder(HMENU menu, int position) {
    HMENU popup = GetSubMenu(menu, position);
    if (popup) DeleteMenu(popup, 0, MF_BYPOSITION);
}

static void PrepareMenus(HWND window) {
    HMENU systemMenu = GetSubMenu(GetMenu(window), 0);
    RemovePlaceholder(systemMenu, SYSTEM_MENU_HISTORY_POSITION);
    RemovePlaceholder(systemMenu, SYSTEM_MENU_PLUGIN_POSITION);
    ScanPlugins(window, GetSubMenu(systemMenu, SYSTEM_MENU_PLUGIN_POSITION));

    HistoryArchiveOpener = OpenArchive;
    LoadHistory();
    RebuildHistoryMenu(GetMenu(window));

    ContextMenus = LoadMenuA(ProgramInstance, MAKEINTRESOURCEA(IDM_CONTEXT_MENUS));
    HMENU listMenu = GetSubMenu(ContextMenus, CONTEXT_MENU_LIST);
    RemovePlaceholder(listMenu, LIST_MENU_SEND_TO_POSITION);
    BuildSendToMenu(GetSubMenu(listMenu, LIST_MENU_SEND_TO_POSITION));
}

// The command line did all the work: everything goes without saving anything.
static int EndAfterCommandLine(HWND window) {
    CloseArchive(window, 1);
    DestroyDriverTable();
    DestroyWindow(window);
    if (ContextMenus) DestroyMenu(ContextMenus);
    ContextMenus = nullptr;
    ReleaseWorkFolder();
    ReleaseTypeIconPrefetch();
    UnregisterMainWindowClass(ProgramInstance);
    MainWindow = nullptr;
    return 1;
}

static void ShowMainWindow(HWND window, int showCommand) {
    const WindowPlacementBlock& placement = Settings.WindowPlacement;
    if (placement.MainWindowMaximized == 1)
        ShowWindow(window, SW_SHOWMAXIMIZED);
    else if (placement.MainWindowMinimized == 1)
        ShowWindow(window, SW_SHOWMINIMIZED);
    else
        ShowWindow(window, showCommand);
    UpdateWindow(window);
    if (Settings.ViewSettings.AlwaysOnTop == 1)
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

int StartPakelo(HINSTANCE instance, const char* programPath, const char* commandLine, int showCommand) {
    ProgramInstance = instance;
    if (!commandLine) commandLine = "";
    SetProgramFolders(programPath);
    CreateDirectoryA(ConfigFolder, nullptr);  // Fails when it exists; nothing to do then.
    LoadSettings();
    ExtendSearchPath();

    HWND running = FindWindowA(MainWindowClassName, nullptr);
    if (running && !ApplyMultiInstanceRule(running, commandLine)) return 0;

    if (!RegisterMainWindowClass(instance)) return 0;
    // The shell's first icon answers take a while; they come in meanwhile.
    StartTypeIconPrefetch();
    HWND window = CreateMainWindow(instance);
    if (!window) {
        ReleaseTypeIconPrefetch();
        UnregisterMainWindowClass(instance);
        return 0;
    }
    ReserveWorkFolder();
    BuildDriverTable(window);
    PrepareMenus(window);
    ApplyMenuChecks();
    ValidateCompressFormat();
    CreateChildWindows(window);

    if (commandLine[0] != '\0' && RunCommandLine(window, commandLine) != 0) return EndAfterCommandLine(window);

    ShowMainWindow(window, showCommand);
    OleStarted = SUCCEEDED(OleInitialize(nullptr));
    RegisterWindowDropTarget(window, WM_PAKELO_DROP_TARGET);
    LoadKeyTable();
    KeyAccelerators = CreateKeyAccelerators();
    PlayEventSound(EventSoundFile(0));
    return StartupContinues;
}

void RunMessageLoop() {
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (KeyAccelerators && MainWindow && TranslateAcceleratorA(MainWindow, KeyAccelerators, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

int ShutDownPakelo() {
    DestroyKeyAccelerators();
    RevokeWindowDropTarget(MainWindow);
    if (OleStarted) OleUninitialize();
    OleStarted = false;
    ReleaseWorkFolder();
    DestroyDriverTable();
    SaveKeyTable();
    SaveHistory();
    RebuildHistoryMenu(nullptr);
    SaveSettings();
    PlayEventSound(EventSoundFile(1));
    ReleaseTypeIconPrefetch();
    UnregisterMainWindowClass(ProgramInstance);
    MainWindow = nullptr;
    return 1;
}

int RunPakelo(HINSTANCE instance, const char* commandLine, int showCommand) {
    char programPath[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, programPath, sizeof programPath);
    if (length == 0 || length >= sizeof programPath) return 0;
    int started = StartPakelo(instance, programPath, commandLine, showCommand);
    if (started != StartupContinues) return started;
    RunMessageLoop();
    return ShutDownPakelo();
}

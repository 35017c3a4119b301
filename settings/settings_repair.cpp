#include "settings/settings_repair.h"

#include <cstring>
#include <initializer_list>

#include "resources/pakelo/resource_ids.h"

// The nine sort commands of the View menu's "ファイルの整頓" pop-up.
static const uint32_t SortCommands[] = {IDM_SORT_NAME,   IDM_SORT_ORIGINAL_SIZE, IDM_SORT_PACKED_SIZE,
                                        IDM_SORT_RATIO,  IDM_SORT_METHOD,        IDM_SORT_DATE,
                                        IDM_SORT_FOLDER, IDM_SORT_TYPE,          IDM_SORT_STORAGE_ORDER};

static bool IsSortCommand(uint32_t command) {
    for (uint32_t known : SortCommands)
        if (command == known) return true;
    return false;
}

bool IsColumnPermutation(const uint8_t* order) {
    bool seen[ColumnCount] = {};
    for (int i = 0; i < ColumnCount; ++i) {
        if (order[i] >= ColumnCount || seen[order[i]]) return false;
        seen[order[i]] = true;
    }
    return true;
}

// A choice above its largest value takes the default.
static void LimitChoice(uint8_t* value, uint8_t largest, uint8_t fallback) {
    if (*value > largest) *value = fallback;
}

static void MakeFlag(uint8_t* value) {
    if (*value != 0) *value = 1;
}

static void Terminate(char* text, size_t capacity) { text[capacity - 1] = '\0'; }

void RepairSettings(SettingsRecord* record) {
    ViewSettingsBlock& view = record->ViewSettings;
    if (!IsColumnPermutation(view.ColumnOrder))
        for (int i = 0; i < ColumnCount; ++i) view.ColumnOrder[i] = (uint8_t)i;
    for (int16_t& width : view.ColumnWidths)
        if (width < 0) width = 0;
    if (view.TreeWidth < 0) view.TreeWidth = 100;
    for (uint8_t* flag : {&view.ShowTreeView, &view.ShowToolbar, &view.FlatToolbar, &view.ToolbarText,
                          &view.ShowStatusBar, &view.AlwaysOnTop, &view.SortReverse})
        MakeFlag(flag);
    if (view.ListViewMode < 1 || view.ListViewMode > 4) view.ListViewMode = 4;
    if (!IsSortCommand(view.SortCommand)) view.SortCommand = IDM_SORT_STORAGE_ORDER;

    WindowPlacementBlock& window = record->WindowPlacement;
    MakeFlag(&window.MainWindowMaximized);
    MakeFlag(&window.MainWindowMinimized);

    BehaviourSettingsBlock& behaviour = record->BehaviourSettings;
    LimitChoice(&behaviour.ExtractPlaceMode, 3, 0);
    LimitChoice(&behaviour.CompressPlaceMode, 3, 0);
    LimitChoice(&behaviour.AutoFolderMode, 2, 0);
    LimitChoice(&behaviour.MultiInstanceMode, 2, 1);
    LimitChoice(&behaviour.DropAction, 2, 0);
    LimitChoice(&behaviour.ShellOpenAction, 3, 0);
    LimitChoice(&behaviour.DoubleClickAction, 2, 0);
    if (behaviour.CompressFormat < -1 || behaviour.CompressFormat > 11) behaviour.CompressFormat = -1;
    behaviour.AfterExtractFlags &= 1;
    for (uint8_t* flag : {&behaviour.IgnoreFolders, &behaviour.OpenAfterExtract, &behaviour.MakeSelfExtracting,
                          &behaviour.SoundEnabled, &behaviour.ShowResult, &behaviour.ShowOpenProgress})
        MakeFlag(flag);

    ArchiveOptionsBlock& options = record->ArchiveOptions;
    LimitChoice(&options.LzhMethod, 5, 2);
    LimitChoice(&options.ZipLevel, 9, 6);
    LimitChoice(&options.CabMethod, 2, 0);
    if (options.CabLzxLevel < 15 || options.CabLzxLevel > 21) options.CabLzxLevel = 15;
    LimitChoice(&options.RarLevel, 5, 3);
    LimitChoice(&options.Yz1Mode, 2, 0);
    LimitChoice(&options.GcaMethod, 2, 1);
    for (uint8_t* flag : {&options.ZipEncrypt, &options.CabMultiVolume, &options.RarMultiVolume,
                          &options.RarPassword, &options.GcaPassword})
        MakeFlag(flag);

    Terminate(record->DefaultExtractFolder, SettingsPathCapacity);
    Terminate(record->DefaultCompressFolder, SettingsPathCapacity);
    for (auto& folder : record->ExtraDllFolders) Terminate(folder, SettingsPathCapacity);
    for (auto& sound : record->SoundFiles) Terminate(sound, SettingsPathCapacity);
    for (auto& title : record->ColumnTitles) Terminate(title, ColumnTitleCapacity);
}

#include "archive/command_state.h"

#include <commctrl.h>

#include "drivers/formats.h"
#include "resources/pakelo/resource_ids.h"

static bool Has(const ComponentStatusRecord& components, ComponentId id) { return components.entries[id].present; }

bool CanMakeSelfExtracting(int formatId, const ComponentStatusRecord& components) {
    switch (formatId) {
    case FormatLzh:
    case FormatCab:
        return true;
    case FormatZip:
        return Has(components, ComponentSfx32gui) &&
               (Has(components, ComponentZip32) || Has(components, ComponentIzip32j));
    case FormatRar:
        return Has(components, ComponentRarExe) && Has(components, ComponentDefaultSfx);
    case FormatYz1:
        return Has(components, ComponentYzdec);
    default:
        return false;
    }
}

ArchiveCommandState ComputeArchiveCommandState(const ArchiveCommandContext& context) {
    ArchiveCommandState state = {};
    state.viewModes = true;
    if (!context.archiveOpen) return state;
    const bool byPlugin = context.formatId == FormatPlugin;
    state.closeArchive = true;
    state.extractAll = true;
    state.deleteMembers = !byPlugin;
    state.makeSfx = !context.selfExtracting && CanMakeSelfExtracting(context.formatId, *context.components);
    state.recompress = !byPlugin;
    state.test = !byPlugin;
    return state;
}

static void EnableCommand(HMENU menu, HWND toolbar, int command, bool enabled) {
    if (menu) EnableMenuItem(menu, (UINT)command, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    if (toolbar) SendMessageA(toolbar, TB_ENABLEBUTTON, (WPARAM)command, MAKELPARAM(enabled ? TRUE : FALSE, 0));
}

void ApplyArchiveCommandState(HWND window, HMENU contextMenus, const ArchiveCommandState& state) {
    HMENU menu = GetMenu(window);
    HWND toolbar = GetDlgItem(window, IDC_TOOLBAR);
    EnableCommand(menu, toolbar, IDM_CLOSE_ARCHIVE, state.closeArchive);
    EnableCommand(menu, toolbar, IDM_EXTRACT_ALL, state.extractAll);
    EnableCommand(menu, toolbar, IDM_MAKE_SFX, state.makeSfx);
    EnableCommand(menu, toolbar, IDM_RECOMPRESS, state.recompress);
    EnableCommand(menu, toolbar, IDM_TEST_ARCHIVE, state.test);
    for (int command = IDM_VIEW_LARGE_ICONS; command <= IDM_VIEW_DETAILS; ++command)
        EnableCommand(menu, nullptr, command, state.viewModes);
    if (contextMenus) EnableCommand(contextMenus, nullptr, IDM_DELETE_MEMBERS, state.deleteMembers);
    if (menu) DrawMenuBar(window);
}

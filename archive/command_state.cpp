#include "archive/command_state.h"

#include <commctrl.h>

#include "drivers/format_capabilities.h"
#include "drivers/formats.h"
#include "resources/pakelo/resource_ids.h"

ArchiveCommandState ComputeArchiveCommandState(const ArchiveCommandContext& context) {
    ArchiveCommandState state = {};
    state.viewModes = true;
    if (!context.archiveOpen) return state;
    const bool byPlugin = context.formatId == FormatPlugin;
    const FormatCapabilities caps = CapabilitiesOf(context.formatId, *context.components);
    state.closeArchive = true;
    state.extractAll = true;
    // Deletion is offered where it works, and for the formats that answer
    // with their "not supported" message; never where it would do nothing.
    state.deleteMembers = !byPlugin && (caps.deleteMembers || caps.deleteUnsupported);
    state.makeSfx = !context.selfExtracting && caps.makeSfx;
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

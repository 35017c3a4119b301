// What the main window does with the drag events of its drop target.
#include "dragdrop/drop_handling.h"

#include <commctrl.h>
#include <shellapi.h>

#include "archive/archive_views.h"
#include "archive/compress_commands.h"
#include "archive/current_archive.h"
#include "common/main_window_state.h"
#include "common/path_utils.h"
#include "common/window_utils.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"

static DWORD SystemTickCount() { return GetTickCount(); }

static UINT TrackPopup(HWND window, HMENU menu, POINT at) {
    return (UINT)TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, 0,
                                window, nullptr);
}

DWORD (*DropTickCount)() = SystemTickCount;
UINT (*TrackDropMenu)(HWND window, HMENU menu, POINT at) = TrackPopup;

// The current drag: the format and the keys of its entry into the window (a
// key pressed or let go while hovering does not change what the drop does),
// and when the cursor came to rest on the highlighted tree node (0: not yet).
static UINT DropFormat = 0;
static DWORD DropKeyState = 0;
static DWORD HoverStartTick = 0;

// Resting on a node: highlighted at once, expanded after a second, made the
// current node (the list then shows its folder) after two.
static constexpr DWORD ExpandAfter = 1000;
static constexpr DWORD SelectAfter = 2000;

static void FollowCursorInTree(HWND tree, const POINTL& point) {
    TVHITTESTINFO hit = {};
    hit.pt = {point.x, point.y};
    ScreenToClient(tree, &hit.pt);
    HTREEITEM node = TreeView_HitTest(tree, &hit);
    if (!node) {
        TreeView_SelectDropTarget(tree, nullptr);
        return;
    }
    if (node != TreeView_GetDropHilight(tree)) {
        TreeView_SelectDropTarget(tree, node);
        HoverStartTick = 0;
        return;
    }
    DWORD now = DropTickCount();
    if (HoverStartTick == 0) {
        HoverStartTick = now;
        return;
    }
    DWORD elapsed = now - HoverStartTick;  // Unsigned: right across the counter's wrap.
    if (elapsed > SelectAfter) {
        TreeView_SelectItem(tree, node);
        HoverStartTick = 0;
    } else if (elapsed > ExpandAfter) {
        TreeView_Expand(tree, node, TVE_EXPAND);
    }
}

static void OnDragOver(HWND window, DropNotification* notification) {
    if (DropFormat != CF_HDROP || BusyState != 0 || !notification->point) return;
    HWND tree = ArchiveTreeView(window);
    POINT client = {notification->point->x, notification->point->y};
    ScreenToClient(window, &client);
    HWND child = ChildWindowFromPoint(window, client);
    if (tree && child == tree && CurrentArchive.IsOpen)
        FollowCursorInTree(tree, *notification->point);
    else if (tree)
        TreeView_SelectDropTarget(tree, nullptr);
    notification->effect = DROPEFFECT_COPY;
}

// The drop menu sets DropAction and ExtractPlaceMode for this one drop. false
// when it was cancelled or dismissed.
static bool ChooseDropAction(HWND window, const POINTL& point) {
    HMENU menu = ContextMenus ? GetSubMenu(ContextMenus, CONTEXT_MENU_DROP) : nullptr;
    if (!menu) return false;
    BehaviourSettingsBlock& behaviour = Settings.BehaviourSettings;
    switch (TrackDropMenu(window, menu, {point.x, point.y})) {
    case IDM_DROP_NORMAL: behaviour.DropAction = 0; return true;
    case IDM_DROP_EXTRACT_ASK:
        behaviour.DropAction = 1;
        behaviour.ExtractPlaceMode = 0;
        return true;
    case IDM_DROP_EXTRACT_DESKTOP:
        behaviour.DropAction = 1;
        behaviour.ExtractPlaceMode = 1;
        return true;
    case IDM_DROP_EXTRACT_BESIDE:
        behaviour.DropAction = 1;
        behaviour.ExtractPlaceMode = 2;
        return true;
    case IDM_DROP_COMPRESS_EACH: behaviour.DropAction = 2; return true;
    default: return false;
    }
}

// Files dropped on a tree node go into the open archive below that folder,
// whatever DropAction says; elsewhere DropAction (or the drop menu) decides.
static void OnDrop(HWND window, DropNotification* notification) {
    if (notification->format != CF_HDROP || BusyState != 0 || !notification->point) return;
    BusyScope busy;
    ForceForeground(window);
    HWND tree = ArchiveTreeView(window);
    HTREEITEM highlighted = tree ? TreeView_GetDropHilight(tree) : nullptr;
    if (highlighted && CurrentArchive.IsOpen) {
        TreeView_SelectItem(tree, highlighted);
        TreeView_SelectDropTarget(tree, nullptr);
        char folder[MAX_PATH];
        if (TreeSelectionPath(tree, FileNamePart(CurrentArchive.ArchivePath), folder, sizeof folder))
            ProcessDroppedFiles(window, notification->fileList, folder);
        return;
    }
    BehaviourSettingsBlock& behaviour = Settings.BehaviourSettings;
    const uint8_t savedAction = behaviour.DropAction;
    const uint8_t savedPlace = behaviour.ExtractPlaceMode;
    if (!(DropKeyState & (MK_RBUTTON | MK_SHIFT)) || ChooseDropAction(window, *notification->point))
        ProcessDroppedFiles(window, notification->fileList, nullptr);
    behaviour.DropAction = savedAction;
    behaviour.ExtractPlaceMode = savedPlace;
}

LRESULT HandleDropNotification(HWND window, WPARAM kind, DropNotification* notification) {
    notification->effect = DROPEFFECT_NONE;
    switch (kind) {
    case DropEventEnter:
        DropFormat = notification->format;
        DropKeyState = notification->keyState;
        OnDragOver(window, notification);
        break;
    case DropEventOver: OnDragOver(window, notification); break;
    case DropEventLeave: {
        // A highlight left behind would make the tree look like a drop target
        // after the drag has gone.
        HWND tree = ArchiveTreeView(window);
        if (tree) TreeView_SelectDropTarget(tree, nullptr);
        break;
    }
    case DropEventDrop: OnDrop(window, notification); break;
    }
    // The answer of a drop stays "none": a source never deletes its files
    // after they were dropped here.
    if (kind == DropEventDrop) notification->effect = DROPEFFECT_NONE;
    return 0;
}

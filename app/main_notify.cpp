// Notifications of the main window's children.
#include "app/main_notify.h"

#include <commctrl.h>

#include "app/main_window.h"
#include "app/view_commands.h"
#include "archive/archive_views.h"
#include "archive/current_archive.h"
#include "archive/member_actions.h"
#include "dragdrop/drag_request.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "ui/toolbar_window.h"

static void ShowContextMenuAtCursor(HWND window, int popup) {
    if (!ContextMenus) return;
    HMENU menu = GetSubMenu(ContextMenus, popup);
    if (!menu) return;
    POINT cursor;
    GetCursorPos(&cursor);
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, window, nullptr);
}

// Double click or Enter on the selected rows, as DoubleClickAction says.
static void DoubleClickRows(HWND window) {
    BusyScope busy;
    RunDoubleClickAction(window);
}

static bool AnyRowSelected(HWND list) { return ListView_GetSelectedCount(list) > 0; }

static LRESULT OnListNotify(HWND window, NMHDR* header) {
    switch (header->code) {
    case LVN_KEYDOWN:
        // The Delete key deletes the selected members, as the list's pop-up
        // command does; not while another command runs.
        if (((NMLVKEYDOWN*)header)->wVKey == VK_DELETE && BusyState == 0)
            RunMenuCommand(window, IDM_DELETE_MEMBERS);
        break;
    case LVN_COLUMNCLICK: SortByClickedColumn(window, ((NMLISTVIEW*)header)->iSubItem); break;
    case NM_RCLICK:
        if (AnyRowSelected(header->hwndFrom)) ShowContextMenuAtCursor(window, CONTEXT_MENU_LIST);
        break;
    case LVN_BEGINDRAG:
    case LVN_BEGINRDRAG: DragMembersOut(window, false); break;
    case NM_DBLCLK:
    case NM_RETURN:
        if (AnyRowSelected(header->hwndFrom)) DoubleClickRows(window);
        break;
    }
    return 0;
}

static LRESULT OnTreeNotify(HWND window, NMHDR* header) {
    HWND tree = header->hwndFrom;
    switch (header->code) {
    case NM_RCLICK: {
        // As in Explorer, the pop-up acts on the node under the pointer: a
        // right click selects it first (the tree only marks it while the
        // button is down). Without a node there, the drop highlight counts.
        TVHITTESTINFO hit = {};
        GetCursorPos(&hit.pt);
        ScreenToClient(tree, &hit.pt);
        HTREEITEM clicked = TreeView_HitTest(tree, &hit);
        if (!clicked || !(hit.flags & TVHT_ONITEM)) clicked = TreeView_GetDropHilight(tree);
        if (clicked) {
            TreeView_SelectItem(tree, clicked);
            TreeView_SelectDropTarget(tree, nullptr);
        }
        ShowContextMenuAtCursor(window, CONTEXT_MENU_TREE);
        return 1;  // The tree's own right-click handling is not wanted.
    }
    case TVN_SELCHANGEDA:
    case TVN_SELCHANGEDW: ShowSelectedFolder(window); break;
    case TVN_BEGINDRAGA:
    case TVN_BEGINDRAGW:
    case TVN_BEGINRDRAGA:
    case TVN_BEGINRDRAGW:
        TreeView_SelectItem(tree, ((NMTREEVIEWA*)header)->itemNew.hItem);
        DragMembersOut(window, true);
        break;
    }
    return 0;
}

LRESULT HandleMainWindowNotify(HWND window, NMHDR* header) {
    // The list asks for its rows' texts, also while a build fills and sorts it,
    // and sends a note per row as it fills or empties: those are answered before
    // anything looks up a child window (a round trip to the window server under
    // Wine, which thousands of rows would pay thousands of times).
    if (header->idFrom == IDC_LIST_VIEW) {
        LRESULT answer;
        if (HandleMemberListNotify(header, &answer)) return answer;
        // The list's other notes (each row's state change among them) go
        // straight to the list's handling; a right click takes the long way,
        // as it may be the header's, passed on by the list.
        if (header->code != (UINT)NM_RCLICK) return CurrentArchive.IsOpen ? OnListNotify(window, header) : 0;
    }
    HWND list = GetDlgItem(window, IDC_LIST_VIEW);
    if (header->code == NM_RCLICK && list && header->hwndFrom == ListView_GetHeader(list)) {
        RenameColumnUnderCursor(window, header->hwndFrom);
        return 1;
    }
    LRESULT result = 0;
    if (HandleToolbarNotify(window, header, &result)) return result;
    if (!CurrentArchive.IsOpen) return 0;
    if (header->idFrom == IDC_LIST_VIEW) return OnListNotify(window, header);
    if (header->idFrom == IDC_TREE_VIEW) return OnTreeNotify(window, header);
    return 0;
}

// Dragging members out of the main window: which members a drag carries,
// where they will lie in the WorkFolder, and their extraction when the drop
// happens.
#include "dragdrop/drag_request.h"

#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive/archive_views.h"
#include "archive/current_archive.h"
#include "archive/extract.h"
#include "archive/member_paths.h"
#include "common/file_utils.h"
#include "common/main_window_state.h"
#include "common/path_utils.h"
#include "common/text.h"
#include "common/window_utils.h"
#include "dragdrop/drag_source.h"
#include "dragdrop/drop_files.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"

// BusyState during a drag out: what is dragged, and whether it was extracted.
constexpr uint8_t DraggingRows = 1;
constexpr uint8_t DraggingFolder = 2;
constexpr uint8_t DraggedRowsExtracted = 3;
constexpr uint8_t DraggedFolderExtracted = 4;

static bool SystemButtonsDown() {
    return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) || (GetAsyncKeyState(VK_RBUTTON) & 0x8000);
}

bool (*DragButtonsDown)() = SystemButtonsDown;

// What a drag carries: the paths handed to the target, the member list the
// extraction gets, and whether the members go into a folder named after the
// archive.
struct DraggedMembers {
    std::vector<std::string> paths;
    std::string members;
    bool archiveFolder = false;
};

static std::string CellText(HWND list, int row, int column) {
    char text[520] = "";
    ListView_GetItemText(list, row, column, text, sizeof text);
    return text;
}

// Appends one member as "\"folder/name\" ". false for a name that a double
// quote would end early (the rest would reach the archiver as switches).
static bool AppendMember(std::string* members, const std::string& folder, const std::string& name) {
    if (FindSingleByteChar(folder.c_str(), '"', 0) || FindSingleByteChar(name.c_str(), '"', 0)) return false;
    *members += "\"" + folder + name + "\" ";
    return true;
}

// The selected rows: each at its own path in the WorkFolder. A row whose
// names would not name exactly its extracted file is left out.
static void CollectRows(HWND list, DraggedMembers* dragged) {
    for (int row = ListView_GetNextItem(list, -1, LVNI_SELECTED); row >= 0;
         row = ListView_GetNextItem(list, row, LVNI_SELECTED)) {
        std::string folder = CellText(list, row, 6), name = CellText(list, row, 0);
        char path[MAX_PATH];
        if (!MemberWorkPath(folder.c_str(), name.c_str(), path, sizeof path)) continue;
        if (AppendMember(&dragged->members, folder, name)) dragged->paths.push_back(path);
    }
}

// A member at the top of the archive: its folder column holds nothing but slashes.
static bool AtTheTop(const std::string& folder) { return folder.find_first_not_of('/') == std::string::npos; }

// The tree's current folder: one path, the folder in the WorkFolder, or every
// top-level member ("*.*") for the archive node and the "----" node. The
// list shows the node's members; the archive node shows all of them, and
// only those at the top are taken.
static void CollectFolder(HWND window, DraggedMembers* dragged) {
    char folderPath[MAX_PATH];
    if (!TreeSelectionPath(ArchiveTreeView(window), FileNamePart(CurrentArchive.ArchivePath), folderPath,
                           sizeof folderPath))
        return;
    const bool archiveNode = folderPath[0] == '\0';
    char path[MAX_PATH];
    if (archiveNode || strcmp(folderPath, "----") == 0) {
        const uint8_t autoFolder = Settings.BehaviourSettings.AutoFolderMode;
        dragged->archiveFolder = archiveNode && (autoFolder == 1 || (autoFolder == 2 && !CurrentArchive.AllInFolders));
        if (!CopyText(path, WorkFolder) || !AppendText(path, "*.*")) return;
    } else if (!WorkFolderPath(folderPath, path, sizeof path)) {
        return;
    }
    HWND list = ArchiveListView(window);
    std::string members;
    for (int row = 0; row < ListView_GetItemCount(list); ++row) {
        std::string folder = CellText(list, row, 6);
        if (archiveNode && !AtTheTop(folder)) continue;
        AppendMember(&members, folder, CellText(list, row, 0));
    }
    dragged->members = members;
    dragged->paths.push_back(path);
}

// The drop happens: the WorkFolder is emptied and the dragged members are
// extracted into it (or into the folder named after the archive in it).
static void ExtractForTheDrop(HWND window, const DraggedMembers& dragged) {
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    BusyState = (uint8_t)(BusyState + 2);
    char destination[MAX_PATH];
    CopyText(destination, WorkFolder);
    if (dragged.archiveFolder && !AppendArchiveNameFolder(destination, sizeof destination, CurrentArchive.ArchivePath))
        return;
    DeleteTree(WorkFolder);
    ExtractMembers(window, dragged.members.c_str(), 0, destination);
}

static bool NtFamily() { return (GetVersion() & 0x80000000) == 0; }

LRESULT HandleDragRequest(HWND window, UINT format, HGLOBAL* result) {
    *result = nullptr;
    const uint8_t busy = BusyState;
    if (format != CF_HDROP || busy < DraggingRows || busy > DraggedFolderExtracted || !CurrentArchive.IsOpen)
        return 0;
    DraggedMembers dragged;
    if (busy == DraggingRows || busy == DraggedRowsExtracted)
        CollectRows(ArchiveListView(window), &dragged);
    else
        CollectFolder(window, &dragged);
    // A member list is handed on whole or not at all.
    if (dragged.paths.empty() || dragged.members.empty() || dragged.members.size() >= MemberListCapacity) return 0;
    if ((busy == DraggingRows || busy == DraggingFolder) && !DragButtonsDown()) ExtractForTheDrop(window, dragged);

    std::vector<const char*> paths;
    for (const std::string& path : dragged.paths) paths.push_back(path.c_str());
    *result = BuildDropFiles(paths.data(), (int)paths.size(), NtFamily());
    return 0;
}

void DragMembersOut(HWND window, bool fromTree) {
    if (!CurrentArchive.IsOpen || BusyState != 0) return;
    SetFocus(fromTree ? ArchiveTreeView(window) : ArchiveListView(window));
    BusyState = fromTree ? DraggingFolder : DraggingRows;
    StartDrag(window, WM_PAKELO_DRAG_SOURCE, DROPEFFECT_COPY);
    // The window's handler of the button release makes the window free again
    // and lets the mouse go.
    POINT cursor;
    GetCursorPos(&cursor);
    ScreenToClient(window, &cursor);
    PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(cursor.x, cursor.y));
}

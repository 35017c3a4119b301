#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "archive/archive_views.h"
#include "archive/current_archive.h"
#include "common/path_utils.h"
#include "common/window_utils.h"

// A tree node's text is compared on its first 255 characters, as far as the tree
// gives it back.
constexpr size_t NodeTextLimit = 255;

static HTREEITEM InsertNode(HWND tree, HTREEITEM parent, const char* text, int image) {
    TVINSERTSTRUCTA insert = {};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.pszText = const_cast<char*>(text);
    insert.item.iImage = image;
    insert.item.iSelectedImage = image;
    return (HTREEITEM)SendMessageA(tree, TVM_INSERTITEMA, 0, (LPARAM)&insert);
}

bool BuildFolderNodes(HWND window, const ViewProgress* progress, int progressBase) {
    HWND tree = ArchiveTreeView(window);
    InsertNode(tree, TVI_ROOT, FileNamePart(CurrentArchive.ArchivePath), 0);
    HTREEITEM top = InsertNode(tree, TVI_ROOT, "----", 1);

    // Nodes made by this build, by their folder path (components cut as the
    // tree compares them): one pass over the entries whatever the tree's shape.
    std::unordered_map<std::string, HTREEITEM> nodes;
    // Every node that gets a child is expanded once the tree is complete: an
    // insertion below an expanded node lays out the tree's visible rows again
    // (about half a millisecond under Wine), below a collapsed one it does not.
    std::vector<HTREEITEM> parents;
    std::unordered_set<HTREEITEM> withChildren;
    std::string path;
    const int count = CurrentArchive.EntryCount;
    for (int i = 0; i < count; ++i) {
        if (!ViewProgressStep(progress, i * 30 / count + progressBase)) return false;
        const char* name = EntryTable[i].fileName;
        if (*name == '/') ++name;
        const char* namePart = FileNamePart(name);
        HTREEITEM parent = top;
        path.clear();
        const char* component = name;
        while (component < namePart) {
            const char* end = FindSeparator(component, 0);
            if (!end || end >= namePart) end = namePart - 1;
            size_t length = (size_t)(end - component);
            if (length > 0) {  // "a//b" has no empty folder between the slashes.
                std::string text(component, length < NodeTextLimit ? length : NodeTextLimit);
                path += text;
                path += '/';
                auto found = nodes.find(path);
                if (found != nodes.end()) {
                    parent = found->second;
                } else {
                    HTREEITEM node = InsertNode(tree, parent, text.c_str(), 1);
                    if (withChildren.insert(parent).second) parents.push_back(parent);
                    nodes.emplace(path, node);
                    parent = node;
                }
            }
            component = end + 1;
        }
    }
    // In the order they got their first child: every parent before its children.
    for (HTREEITEM parent : parents) SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)parent);
    // Expanding leaves the tree scrolled to its last node: show the top again
    // with the archive node selected.
    HTREEITEM root = TreeView_GetRoot(tree);
    if (root) {
        TreeView_SelectItem(tree, root);
        TreeView_Select(tree, root, TVGN_FIRSTVISIBLE);
    }
    return true;
}

bool BuildFolderTree(HWND window, HWND bar) {
    if (CurrentArchive.ViewsBusy) return false;
    CurrentArchive.ViewsBusy = 1;
    ViewProgress progress = {nullptr, bar};
    bool finished = BuildFolderNodes(window, &progress, 70);
    CurrentArchive.ViewsBusy = 0;
    return finished;
}

void ShowSelectedFolder(HWND window) {
    if (!CurrentArchive.IsOpen) return;
    char folder[MAX_PATH];
    if (!TreeSelectionPath(ArchiveTreeView(window), FileNamePart(CurrentArchive.ArchivePath), folder, sizeof folder))
        return;  // A folder path longer than a path can be: the list stays as it is.
    if (strcmp(folder, "----") == 0) {
        FillMemberList(window, "", nullptr);
    } else if (folder[0] == '\0') {
        FillMemberList(window, nullptr, nullptr);
    } else {
        FillMemberList(window, folder, nullptr);
    }
}

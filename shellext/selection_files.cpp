#include "shellext/selection_files.h"


bool OpenSelection(IDataObject* dataObject, SelectionList* selection) {
    *selection = {};
    if (!dataObject) return false;
    FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    if (FAILED(dataObject->GetData(&format, &selection->medium))) return false;
    if (selection->medium.tymed != TYMED_HGLOBAL || !selection->medium.hGlobal) {
        ReleaseStgMedium(&selection->medium);
        return false;
    }
    selection->drop = (HDROP)selection->medium.hGlobal;
    selection->count = DragQueryFileA(selection->drop, 0xFFFFFFFF, nullptr, 0);
    if (selection->count == 0) {
        ReleaseStgMedium(&selection->medium);
        *selection = {};
        return false;
    }
    return true;
}

bool SelectionFile(const SelectionList& selection, UINT index, char* path, size_t capacity) {
    if (capacity == 0) return false;
    path[0] = '\0';
    UINT length = DragQueryFileA(selection.drop, index, nullptr, 0);
    if (length == 0 || length >= capacity || length >= MAX_PATH) return false;
    if (DragQueryFileA(selection.drop, index, path, (UINT)capacity) != length) {
        path[0] = '\0';
        return false;
    }
    return true;
}

void CloseSelection(SelectionList* selection) {
    if (selection->drop) ReleaseStgMedium(&selection->medium);
    *selection = {};
}

bool ReadFirstSelectedFile(IDataObject* dataObject, char* path, size_t capacity) {
    SelectionList selection;
    if (!OpenSelection(dataObject, &selection)) return false;
    bool read = SelectionFile(selection, 0, path, capacity);
    CloseSelection(&selection);
    return read;
}

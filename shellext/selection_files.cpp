#include "shellext/selection_files.h"

#include "common/outside_names.h"
#include "common/text.h"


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
    selection->count = DragQueryFileW(selection->drop, 0xFFFFFFFF, nullptr, 0);
    if (selection->count == 0) {
        ReleaseStgMedium(&selection->medium);
        *selection = {};
        return false;
    }
    return true;
}

SelectionRead ReadSelectionFile(const SelectionList& selection, UINT index, char* path, size_t capacity,
                               std::wstring* wide) {
    if (capacity > 0) path[0] = '\0';
    wide->clear();
    if (capacity == 0) return SelectionRead::TooLong;
    // Read wide: the ANSI query hands back best-fit look-alikes (résumé.zip
    // as resume.zip) of names the code page cannot spell.
    UINT length = DragQueryFileW(selection.drop, index, nullptr, 0);
    if (length == 0 || length >= MAX_PATH) return SelectionRead::TooLong;
    wchar_t name[MAX_PATH];
    if (DragQueryFileW(selection.drop, index, name, MAX_PATH) != length) return SelectionRead::TooLong;
    *wide = name;
    switch (OutsidePathToAnsi(name, path, capacity)) {
    case OutsideName::Exact:
    case OutsideName::ShortName: return SelectionRead::Ok;
    case OutsideName::Unspellable: return SelectionRead::Unspellable;
    case OutsideName::TooLong: break;
    }
    return SelectionRead::TooLong;
}

bool SelectionFile(const SelectionList& selection, UINT index, char* path, size_t capacity) {
    std::wstring wide;
    return ReadSelectionFile(selection, index, path, capacity, &wide) == SelectionRead::Ok;
}

void CloseSelection(SelectionList* selection) {
    if (selection->drop) ReleaseStgMedium(&selection->medium);
    *selection = {};
}

bool ReadFirstSelectedFile(IDataObject* dataObject, char* path, size_t capacity) {
    SelectionList selection;
    if (!OpenSelection(dataObject, &selection)) return false;
    std::wstring wide;
    SelectionRead read = ReadSelectionFile(selection, 0, path, capacity, &wide);
    CloseSelection(&selection);
    if (read == SelectionRead::Unspellable) {
        // Only the kind of the file is wanted here (its extension decides which
        // menu or page it gets); the command itself refuses such a name later.
        std::string shown;
        for (wchar_t c : wide) {
            std::string one;
            shown += WideToAnsiExact(&c, 1, &one) ? one : std::string("_");
        }
        return CopyText(path, capacity, shown.c_str());
    }
    return read == SelectionRead::Ok;
}

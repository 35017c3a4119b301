#pragma once
#include <windows.h>
#include <objidl.h>
#include <shellapi.h>

#include <cstddef>

// The files a data object carries in the dropped-files format (CF_HDROP in a
// global memory block), as the shell hands them to a menu, a drop or a page.
struct SelectionList {
    STGMEDIUM medium;
    HDROP drop;
    UINT count;
};

// Asks the data object for its file list; false (nothing to close) when it has
// none or it holds no file.
bool OpenSelection(IDataObject* dataObject, SelectionList* selection);
// The index-th path as an ANSI path. false, with an empty path, when it does not
// fit into `capacity` bytes: a cut path would name another file.
bool SelectionFile(const SelectionList& selection, UINT index, char* path, size_t capacity);
void CloseSelection(SelectionList* selection);

// The first path of the data object's list; false when there is none or it
// does not fit.
bool ReadFirstSelectedFile(IDataObject* dataObject, char* path, size_t capacity);

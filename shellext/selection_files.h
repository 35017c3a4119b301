#pragma once
#include <windows.h>
#include <objidl.h>
#include <shellapi.h>

#include <cstddef>
#include <string>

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
enum class SelectionRead {
    Ok,
    TooLong,      // It does not fit: a cut path would name another file.
    Unspellable,  // The code page cannot spell it and it has no short name.
};
// The index-th path as an ANSI path, exactly or as its short name (never a
// best-fit look-alike); *wide gets the path as the shell gave it.
SelectionRead ReadSelectionFile(const SelectionList& selection, UINT index, char* path, size_t capacity,
                               std::wstring* wide);
// The same; false, with an empty path, unless it is Ok.
bool SelectionFile(const SelectionList& selection, UINT index, char* path, size_t capacity);
void CloseSelection(SelectionList* selection);

// The first path of the data object's list, to tell which kind of file it is;
// false when there is none or it does not fit. A name the code page cannot
// spell comes with "_" for those characters.
bool ReadFirstSelectedFile(IDataObject* dataObject, char* path, size_t capacity);

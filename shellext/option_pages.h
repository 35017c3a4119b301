#pragma once
#include <windows.h>
#include <objidl.h>
#include <prsht.h>

#include <cstdint>

// The page that the shell extension adds to the Properties dialog of files,
// folders and drives, editing the options of its commands (shellty_options):
// the extract page for associated archives and the extract drop entry, the
// compress page for everything else.

// IShellPropSheetExt::AddPages for a handler holding `dataObject`. Sets the
// handler's *activeClass from the first file (1 extract, 2 compress; unchanged
// without a file list), loads the options and hands one page to `addPage`. S_OK.
HRESULT AddShelltyOptionPage(IDataObject* dataObject, uint8_t* activeClass, LPFNADDPROPSHEETPAGE addPage,
                             LPARAM parameter);

// The page for a class on its own (1 the extract page, otherwise the compress
// page), titled as the shell shows it; null when it cannot be created.
HPROPSHEETPAGE CreateShelltyOptionPage(int activeClass);

// Shows the shell's folder browser starting at `folder`; on a choice puts it,
// with a trailing backslash, into `folder` and returns true.
bool BrowseOptionFolder(HWND owner, char* folder, size_t capacity);

#pragma once
#include <windows.h>
#include <objidl.h>

#include <cstdint>

// The shell extension's one object. It shows five interfaces, each through its
// own interface-table pointer at the front of the record, in this order: the
// context menu (the primary one), the shell's initialisation, file persistence
// (the drop entries), the drop target and the property-sheet extension. All of
// them lead to one QueryInterface, AddRef and Release. The tables are typed in
// shellty_handler.cpp, which uses the interfaces' C form.
struct ShelltyHandler {
    const void* contextMenuTable;
    const void* shellExtInitTable;
    const void* persistFileTable;
    const void* dropTargetTable;
    const void* propSheetExtTable;
    LONG refCount;          // Changed only through interlocked operations.
    // The class the handler was created for: 1 the first class id (context
    // menu, extract drop entry), 2 the second (right-drag menu, compress drop
    // entry). The property page sets it from the selection.
    uint8_t activeClass;
    IDataObject* dataObject;         // Owned with one reference; null until Initialize.
    char targetFolder[MAX_PATH];     // The folder given to Initialize, as an ANSI path.
    // That folder when the code page cannot spell it (targetFolder is then
    // empty): a command into it is refused with a message naming it.
    wchar_t targetUnspellable[MAX_PATH];
};

// A new handler of class `activeClass` with no references (LiveObjectCount + 1),
// asked for `riid`: the result and *object are those of its QueryInterface, and
// a handler that nobody took is freed again. E_OUTOFMEMORY when it cannot be
// allocated.
HRESULT CreateShelltyHandler(uint8_t activeClass, REFIID riid, void** object);

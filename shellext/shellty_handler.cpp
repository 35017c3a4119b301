// The handler object's identity and lifetime: one QueryInterface, AddRef and
// Release behind five interface tables, the shell's initialisation, and each
// interface's methods handing over to the menus, the launch and the page. The interfaces are used in their C form so
// that the object is a plain record with its tables in front.
#define CINTERFACE
#define COBJMACROS
#include "shellext/shellty_handler.h"

#include <shlobj.h>
#include <oleidl.h>

#include <cstddef>
#include <new>

#include "common/outside_names.h"
#include "setup/library_state.h"
#include "setup/shellty_options.h"
#include "shellext/command_builder.h"
#include "shellext/context_menu.h"
#include "shellext/option_pages.h"

namespace {

// Every interface pointer points at its own table pointer inside the record, so
// the record is found from it by that field's offset.
ShelltyHandler* HandlerOf(const void* self, size_t tableOffset) {
    return (ShelltyHandler*)((char*)self - tableOffset);
}
ShelltyHandler* HandlerOf(IContextMenu* self) { return HandlerOf(self, offsetof(ShelltyHandler, contextMenuTable)); }
ShelltyHandler* HandlerOf(IShellExtInit* self) { return HandlerOf(self, offsetof(ShelltyHandler, shellExtInitTable)); }
ShelltyHandler* HandlerOf(IPersistFile* self) { return HandlerOf(self, offsetof(ShelltyHandler, persistFileTable)); }
ShelltyHandler* HandlerOf(IDropTarget* self) { return HandlerOf(self, offsetof(ShelltyHandler, dropTargetTable)); }
ShelltyHandler* HandlerOf(IShellPropSheetExt* self) {
    return HandlerOf(self, offsetof(ShelltyHandler, propSheetExtTable));
}

// The order of the tests matters: IUnknown gives the IShellExtInit pointer, so
// that is the object's identity, not the primary (context menu) pointer.
HRESULT HandlerQueryInterface(ShelltyHandler* handler, REFIID riid, void** object) {
    if (!object) return E_POINTER;
    if (IsEqualIID(riid, IID_IShellExtInit) || IsEqualIID(riid, IID_IUnknown)) *object = &handler->shellExtInitTable;
    else if (IsEqualIID(riid, IID_IContextMenu)) *object = &handler->contextMenuTable;
    else if (IsEqualIID(riid, IID_IPersistFile)) *object = &handler->persistFileTable;
    else if (IsEqualIID(riid, IID_IDropTarget)) *object = &handler->dropTargetTable;
    else if (IsEqualIID(riid, IID_IShellPropSheetExt)) *object = &handler->propSheetExtTable;
    else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    InterlockedIncrement(&handler->refCount);
    return S_OK;
}

ULONG HandlerAddRef(ShelltyHandler* handler) { return (ULONG)InterlockedIncrement(&handler->refCount); }

ULONG HandlerRelease(ShelltyHandler* handler) {
    LONG count = InterlockedDecrement(&handler->refCount);
    if (count == 0) {
        if (handler->dataObject) IDataObject_Release(handler->dataObject);
        InterlockedDecrement(&LiveObjectCount);
        delete handler;
    }
    return (ULONG)count;
}

// The three IUnknown methods for each interface, all leading to the ones above.
template <typename Interface>
HRESULT STDMETHODCALLTYPE QueryInterfaceOf(Interface* self, REFIID riid, void** object) {
    return HandlerQueryInterface(HandlerOf(self), riid, object);
}
template <typename Interface>
ULONG STDMETHODCALLTYPE AddRefOf(Interface* self) {
    return HandlerAddRef(HandlerOf(self));
}
template <typename Interface>
ULONG STDMETHODCALLTYPE ReleaseOf(Interface* self) {
    return HandlerRelease(HandlerOf(self));
}

// ---- IContextMenu -------------------------------------------------------------
HRESULT STDMETHODCALLTYPE QueryContextMenu(IContextMenu* self, HMENU menu, UINT position, UINT firstId, UINT lastId,
                                           UINT flags) {
    ShelltyHandler* handler = HandlerOf(self);
    UINT used = AddShelltyMenuItems(handler->dataObject, handler->activeClass, menu, position, firstId, lastId, flags);
    return MAKE_HRESULT(SEVERITY_SUCCESS, 0, used);
}
HRESULT STDMETHODCALLTYPE InvokeCommand(IContextMenu* self, CMINVOKECOMMANDINFO* info) {
    if (!info) return E_INVALIDARG;
    ShelltyHandler* handler = HandlerOf(self);
    if (handler->targetUnspellable[0] != L'\0' && handler->activeClass == 2) {
        ShowUnspellableName(info->hwnd, handler->targetUnspellable);
        return E_INVALIDARG;
    }
    return InvokeShelltyCommand(handler->dataObject, handler->activeClass, handler->targetFolder, info->lpVerb);
}
HRESULT STDMETHODCALLTYPE GetCommandString(IContextMenu* self, UINT_PTR command, UINT type, UINT* reserved,
                                           CHAR* name, UINT capacity) {
    return DescribeShelltyCommand(HandlerOf(self)->activeClass, command, type, name, capacity);
}

// ---- IShellExtInit ------------------------------------------------------------
// The shell calls this before showing a menu or a property page: the folder is
// where a right-drag ended, the data object the selection. A second call
// replaces what the first one gave.
HRESULT STDMETHODCALLTYPE Initialize(IShellExtInit* self, PCIDLIST_ABSOLUTE folder, IDataObject* dataObject,
                                     HKEY progIdKey) {
    ShelltyHandler* handler = HandlerOf(self);
    // The folder is read wide and taken only when its name survives the code
    // page (or its short name does): a best-fit look-alike is another folder.
    wchar_t wide[MAX_PATH] = L"";
    char path[MAX_PATH] = "";
    handler->targetUnspellable[0] = L'\0';
    if (folder && SHGetPathFromIDListW(folder, wide) &&
        OutsidePathToAnsi(wide, path, sizeof path) == OutsideName::Unspellable)
        lstrcpynW(handler->targetUnspellable, wide, MAX_PATH);
    lstrcpynA(handler->targetFolder, path, sizeof handler->targetFolder);
    if (handler->dataObject) IDataObject_Release(handler->dataObject);
    handler->dataObject = dataObject;
    if (dataObject) IDataObject_AddRef(dataObject);
    return S_OK;
}

// ---- IPersistFile -------------------------------------------------------------
// The shell loads a drop entry's file before dropping on it; the entry is an
// empty file and its name is not needed.
HRESULT STDMETHODCALLTYPE GetClassID(IPersistFile* self, CLSID* classId) { return E_FAIL; }
HRESULT STDMETHODCALLTYPE IsDirty(IPersistFile* self) { return S_FALSE; }
HRESULT STDMETHODCALLTYPE Load(IPersistFile* self, LPCOLESTR fileName, DWORD mode) { return S_OK; }
HRESULT STDMETHODCALLTYPE Save(IPersistFile* self, LPCOLESTR fileName, BOOL remember) { return E_FAIL; }
HRESULT STDMETHODCALLTYPE SaveCompleted(IPersistFile* self, LPCOLESTR fileName) { return E_FAIL; }
HRESULT STDMETHODCALLTYPE GetCurFile(IPersistFile* self, LPOLESTR* fileName) { return E_FAIL; }

// ---- IDropTarget --------------------------------------------------------------
// A drop entry accepts everything as a move, so that the shell offers the drop.
HRESULT STDMETHODCALLTYPE DragEnter(IDropTarget* self, IDataObject* dataObject, DWORD keys, POINTL point,
                                    DWORD* effect) {
    if (effect) *effect = DROPEFFECT_MOVE;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE DragOver(IDropTarget* self, DWORD keys, POINTL point, DWORD* effect) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE DragLeave(IDropTarget* self) { return E_NOTIMPL; }
// Nothing moves: the files stay where they are whatever happens. The drop
// entry's class tells the verb; the destination comes from the drop entries'
// place modes, never from the folder the entry lies in.
HRESULT STDMETHODCALLTYPE Drop(IDropTarget* self, IDataObject* dataObject, DWORD keys, POINTL point, DWORD* effect) {
    if (effect) *effect = DROPEFFECT_NONE;
    ShelltyHandler* handler = HandlerOf(self);
    bool started = LaunchMainProgram(dataObject, handler->activeClass == 1 ? LaunchExtract : LaunchCompress,
                                     PlaceFromOptions, ActionMain, handler->targetFolder, &SendToExtractOptions,
                                     &SendToCompressOptions);
    return started ? S_OK : E_INVALIDARG;
}

// ---- IShellPropSheetExt -------------------------------------------------------
HRESULT STDMETHODCALLTYPE AddPages(IShellPropSheetExt* self, LPFNSVADDPROPSHEETPAGE addPage, LPARAM parameter) {
    ShelltyHandler* handler = HandlerOf(self);
    return AddShelltyOptionPage(handler->dataObject, &handler->activeClass, addPage, parameter);
}
HRESULT STDMETHODCALLTYPE ReplacePage(IShellPropSheetExt* self, EXPPS pageId, LPFNSVADDPROPSHEETPAGE replaceWith,
                                      LPARAM parameter) {
    return S_OK;
}

const IContextMenuVtbl ContextMenuTable = {QueryInterfaceOf<IContextMenu>, AddRefOf<IContextMenu>,
                                           ReleaseOf<IContextMenu>, QueryContextMenu, InvokeCommand,
                                           GetCommandString};
const IShellExtInitVtbl ShellExtInitTable = {QueryInterfaceOf<IShellExtInit>, AddRefOf<IShellExtInit>,
                                             ReleaseOf<IShellExtInit>, Initialize};
const IPersistFileVtbl PersistFileTable = {QueryInterfaceOf<IPersistFile>, AddRefOf<IPersistFile>,
                                           ReleaseOf<IPersistFile>, GetClassID, IsDirty, Load, Save,
                                           SaveCompleted, GetCurFile};
const IDropTargetVtbl DropTargetTable = {QueryInterfaceOf<IDropTarget>, AddRefOf<IDropTarget>,
                                         ReleaseOf<IDropTarget>, DragEnter, DragOver, DragLeave, Drop};
const IShellPropSheetExtVtbl PropSheetExtTable = {QueryInterfaceOf<IShellPropSheetExt>,
                                                  AddRefOf<IShellPropSheetExt>, ReleaseOf<IShellPropSheetExt>,
                                                  AddPages, ReplacePage};

}  // namespace

HRESULT CreateShelltyHandler(uint8_t activeClass, REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    ShelltyHandler* handler = new (std::nothrow) ShelltyHandler{};
    if (!handler) return E_OUTOFMEMORY;
    handler->contextMenuTable = &ContextMenuTable;
    handler->shellExtInitTable = &ShellExtInitTable;
    handler->persistFileTable = &PersistFileTable;
    handler->dropTargetTable = &DropTargetTable;
    handler->propSheetExtTable = &PropSheetExtTable;
    handler->activeClass = activeClass;
    InterlockedIncrement(&LiveObjectCount);
    // Held across QueryInterface so that a handler nobody took is freed.
    HandlerAddRef(handler);
    HRESULT result = HandlerQueryInterface(handler, riid, object);
    HandlerRelease(handler);
    return result;
}

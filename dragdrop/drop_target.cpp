// WindowDropTarget: the IDropTarget of the main window. A plain record whose
// first field is its interface table, so the record's address is the
// interface pointer that OLE holds.
#include "dragdrop/drop_target.h"

#include <cstdlib>

struct WindowDropTarget;

struct DropTargetTable {
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(WindowDropTarget* self, REFIID iid, void** object);
    ULONG(STDMETHODCALLTYPE* AddRef)(WindowDropTarget* self);
    ULONG(STDMETHODCALLTYPE* Release)(WindowDropTarget* self);
    HRESULT(STDMETHODCALLTYPE* DragEnter)(WindowDropTarget* self, IDataObject* data, DWORD keyState, POINTL point,
                                          DWORD* effect);
    HRESULT(STDMETHODCALLTYPE* DragOver)(WindowDropTarget* self, DWORD keyState, POINTL point, DWORD* effect);
    HRESULT(STDMETHODCALLTYPE* DragLeave)(WindowDropTarget* self);
    HRESULT(STDMETHODCALLTYPE* Drop)(WindowDropTarget* self, IDataObject* data, DWORD keyState, POINTL point,
                                     DWORD* effect);
};

struct WindowDropTarget {
    const DropTargetTable* table;
    LONG refCount;
    HWND window;
    UINT message;
    UINT* formats;  // The clipboard formats accepted, in the order they are asked for.
    int formatCount;
    DropNotification notification;
};

static HWND RegisteredWindow = nullptr;

static HRESULT STDMETHODCALLTYPE TargetQueryInterface(WindowDropTarget* self, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
        *object = self;
        self->table->AddRef(self);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

static ULONG STDMETHODCALLTYPE TargetAddRef(WindowDropTarget* self) {
    return (ULONG)InterlockedIncrement(&self->refCount);
}

static ULONG STDMETHODCALLTYPE TargetRelease(WindowDropTarget* self) {
    LONG count = InterlockedDecrement(&self->refCount);
    if (count == 0) {
        free(self->formats);
        free(self);
    }
    return (ULONG)count;
}

// Asks the data object for the first accepted format it can deliver, tells the
// window, and gives the window's answer back to OLE.
static void NotifyWindow(WindowDropTarget* self, WPARAM kind, IDataObject* data, DWORD keyState,
                         const POINTL* point, DWORD* effect) {
    DropNotification& notification = self->notification;
    notification = {};
    STGMEDIUM medium = {};
    bool fetched = false;
    if (data) {
        for (int i = 0; i < self->formatCount; ++i) {
            FORMATETC request = {(CLIPFORMAT)self->formats[i], nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
            if (data->QueryGetData(&request) != S_OK) continue;
            if (SUCCEEDED(data->GetData(&request, &medium)) && medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
                notification.format = self->formats[i];
                notification.fileList = (HDROP)medium.hGlobal;
                fetched = true;
            } else if (medium.tymed != TYMED_NULL) {
                ReleaseStgMedium(&medium);
            }
            break;
        }
    }
    notification.point = point;
    notification.keyState = keyState;
    notification.dataObject = data;
    SendMessageA(self->window, self->message, kind, (LPARAM)&notification);
    if (fetched) ReleaseStgMedium(&medium);
    if (effect) *effect &= notification.effect;
}

static HRESULT STDMETHODCALLTYPE TargetDragEnter(WindowDropTarget* self, IDataObject* data, DWORD keyState,
                                                 POINTL point, DWORD* effect) {
    NotifyWindow(self, DropEventEnter, data, keyState, &point, effect);
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE TargetDragOver(WindowDropTarget* self, DWORD keyState, POINTL point,
                                                DWORD* effect) {
    NotifyWindow(self, DropEventOver, nullptr, keyState, &point, effect);
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE TargetDragLeave(WindowDropTarget* self) {
    NotifyWindow(self, DropEventLeave, nullptr, 0, nullptr, nullptr);
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE TargetDrop(WindowDropTarget* self, IDataObject* data, DWORD keyState, POINTL point,
                                            DWORD* effect) {
    NotifyWindow(self, DropEventDrop, data, keyState, &point, effect);
    return S_OK;
}

static const DropTargetTable WindowDropTargetTable = {
    TargetQueryInterface, TargetAddRef, TargetRelease, TargetDragEnter, TargetDragOver, TargetDragLeave, TargetDrop,
};

IDropTarget* CreateWindowDropTarget(HWND window, UINT message) {
    WindowDropTarget* self = (WindowDropTarget*)calloc(1, sizeof(WindowDropTarget));
    if (!self) return nullptr;
    self->formats = (UINT*)calloc(1, sizeof(UINT));
    if (!self->formats) {
        free(self);
        return nullptr;
    }
    self->table = &WindowDropTargetTable;
    self->window = window;
    self->message = message;
    self->formats[0] = CF_HDROP;
    self->formatCount = 1;
    return (IDropTarget*)self;
}

int RegisterWindowDropTarget(HWND window, UINT message) {
    IDropTarget* target = CreateWindowDropTarget(window, message);
    if (!target) return 0;
    // The registration takes the object's first reference; when it fails the
    // object was never referenced and goes at once.
    target->AddRef();
    HRESULT registered = RegisterDragDrop(window, target);
    target->Release();
    if (FAILED(registered)) return 0;
    RegisteredWindow = window;
    return 1;
}

void RevokeWindowDropTarget(HWND window) {
    if (!window || window != RegisteredWindow) return;
    // OLE keeps its reference in the window: the window must still exist.
    if (IsWindow(window)) RevokeDragDrop(window);
    RegisteredWindow = nullptr;
}

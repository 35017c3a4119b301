// DragSource: the IDropSource of a drag out of the main window, and the drag
// loop. A plain record whose first field is its interface table.
#include <cstdlib>

#include "dragdrop/drag_source.h"

struct DragSource;

struct DropSourceTable {
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(DragSource* self, REFIID iid, void** object);
    ULONG(STDMETHODCALLTYPE* AddRef)(DragSource* self);
    ULONG(STDMETHODCALLTYPE* Release)(DragSource* self);
    HRESULT(STDMETHODCALLTYPE* QueryContinueDrag)(DragSource* self, BOOL escapePressed, DWORD keyState);
    HRESULT(STDMETHODCALLTYPE* GiveFeedback)(DragSource* self, DWORD effect);
};

struct DragSource {
    const DropSourceTable* table;
    LONG refCount;
    DWORD keyState;     // At the start of the drag.
    DWORD startButton;  // MK_LBUTTON or MK_RBUTTON: the drag lasts while it is held.
};

static HRESULT STDMETHODCALLTYPE SourceQueryInterface(DragSource* self, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropSource)) {
        *object = self;
        self->table->AddRef(self);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

static ULONG STDMETHODCALLTYPE SourceAddRef(DragSource* self) { return (ULONG)InterlockedIncrement(&self->refCount); }

static ULONG STDMETHODCALLTYPE SourceRelease(DragSource* self) {
    LONG count = InterlockedDecrement(&self->refCount);
    if (count == 0) free(self);
    return (ULONG)count;
}

static HRESULT STDMETHODCALLTYPE SourceQueryContinueDrag(DragSource* self, BOOL escapePressed, DWORD keyState) {
    if (escapePressed) return DRAGDROP_S_CANCEL;
    return (keyState & self->startButton) ? S_OK : DRAGDROP_S_DROP;
}

static HRESULT STDMETHODCALLTYPE SourceGiveFeedback(DragSource*, DWORD) { return DRAGDROP_S_USEDEFAULTCURSORS; }

static const DropSourceTable DragSourceMethods = {
    SourceQueryInterface, SourceAddRef, SourceRelease, SourceQueryContinueDrag, SourceGiveFeedback,
};

IDropSource* CreateDragSource(DWORD startButton, DWORD keyState) {
    DragSource* self = (DragSource*)calloc(1, sizeof(DragSource));
    if (!self) return nullptr;
    self->table = &DragSourceMethods;
    self->startButton = startButton;
    self->keyState = keyState;
    return (IDropSource*)self;
}

static bool KeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// The buttons and modifiers held now, as OLE reports them in a key state.
static DWORD CurrentKeyState() {
    DWORD state = 0;
    if (KeyDown(VK_LSHIFT) || KeyDown(VK_RSHIFT) || KeyDown(VK_SHIFT)) state |= MK_SHIFT;
    if (KeyDown(VK_LCONTROL) || KeyDown(VK_RCONTROL) || KeyDown(VK_CONTROL)) state |= MK_CONTROL;
    if (KeyDown(VK_LMENU) || KeyDown(VK_RMENU) || KeyDown(VK_MENU)) state |= MK_ALT;
    if (KeyDown(VK_LBUTTON)) state |= MK_LBUTTON;
    if (KeyDown(VK_MBUTTON)) state |= MK_MBUTTON;
    if (KeyDown(VK_RBUTTON)) state |= MK_RBUTTON;
    return state;
}

int StartDrag(HWND window, UINT message, DWORD allowedEffects) {
    IDataObject* data = CreateDragDataObject(window, message);
    if (!data) return -1;
    data->AddRef();
    IDropSource* source = CreateDragSource(KeyDown(VK_RBUTTON) ? MK_RBUTTON : MK_LBUTTON, CurrentKeyState());
    if (!source) {
        data->Release();
        return -1;
    }
    source->AddRef();
    DWORD effect = DROPEFFECT_NONE;
    HRESULT ended = DoDragDrop(data, source, allowedEffects, &effect);
    source->Release();
    data->Release();
    return ended == DRAGDROP_S_DROP ? (int)effect : -1;
}

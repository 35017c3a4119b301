// DragDataObject: the IDataObject of a drag out of the main window. It holds
// the formats it offers and asks the window for the data itself, so that the
// window extracts nothing before a drop really happens. A plain record whose
// first field is its interface table.
#include <cstdlib>

#include "dragdrop/drag_source.h"

struct DragDataObject;

struct DataObjectTable {
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(DragDataObject* self, REFIID iid, void** object);
    ULONG(STDMETHODCALLTYPE* AddRef)(DragDataObject* self);
    ULONG(STDMETHODCALLTYPE* Release)(DragDataObject* self);
    HRESULT(STDMETHODCALLTYPE* GetData)(DragDataObject* self, FORMATETC* request, STGMEDIUM* medium);
    HRESULT(STDMETHODCALLTYPE* GetDataHere)(DragDataObject* self, FORMATETC* request, STGMEDIUM* medium);
    HRESULT(STDMETHODCALLTYPE* QueryGetData)(DragDataObject* self, FORMATETC* request);
    HRESULT(STDMETHODCALLTYPE* GetCanonicalFormatEtc)(DragDataObject* self, FORMATETC* request, FORMATETC* result);
    HRESULT(STDMETHODCALLTYPE* SetData)(DragDataObject* self, FORMATETC* format, STGMEDIUM* medium, BOOL release);
    HRESULT(STDMETHODCALLTYPE* EnumFormatEtc)(DragDataObject* self, DWORD direction, IEnumFORMATETC** enumerator);
    HRESULT(STDMETHODCALLTYPE* DAdvise)(DragDataObject* self, FORMATETC* format, DWORD flags, IAdviseSink* sink,
                                        DWORD* connection);
    HRESULT(STDMETHODCALLTYPE* DUnadvise)(DragDataObject* self, DWORD connection);
    HRESULT(STDMETHODCALLTYPE* EnumDAdvise)(DragDataObject* self, IEnumSTATDATA** enumerator);
};

struct DragDataObject {
    const DataObjectTable* table;
    LONG refCount;
    int formatCount;
    FORMATETC* formats;
    HWND window;  // Asked for the data with `message`.
    UINT message;
};

static HRESULT STDMETHODCALLTYPE DataQueryInterface(DragDataObject* self, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDataObject)) {
        *object = self;
        self->table->AddRef(self);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

static ULONG STDMETHODCALLTYPE DataAddRef(DragDataObject* self) {
    return (ULONG)InterlockedIncrement(&self->refCount);
}

static ULONG STDMETHODCALLTYPE DataRelease(DragDataObject* self) {
    LONG count = InterlockedDecrement(&self->refCount);
    if (count == 0) {
        free(self->formats);
        free(self);
    }
    return (ULONG)count;
}

// The first own entry of the request's format that can come in global memory.
static const FORMATETC* FindFormat(const DragDataObject* self, const FORMATETC* request) {
    if (!request || !(request->tymed & TYMED_HGLOBAL)) return nullptr;
    for (int i = 0; i < self->formatCount; ++i)
        if (self->formats[i].cfFormat == request->cfFormat) return &self->formats[i];
    return nullptr;
}

static HRESULT STDMETHODCALLTYPE DataGetData(DragDataObject* self, FORMATETC* request, STGMEDIUM* medium) {
    if (!medium) return E_INVALIDARG;
    const FORMATETC* format = FindFormat(self, request);
    if (!format) return DV_E_FORMATETC;
    HGLOBAL data = nullptr;
    SendMessageA(self->window, self->message, format->cfFormat, (LPARAM)&data);
    if (!data) return STG_E_MEDIUMFULL;
    // The receiver owns the block and frees it.
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = data;
    medium->pUnkForRelease = nullptr;
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE DataGetDataHere(DragDataObject*, FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }

static HRESULT STDMETHODCALLTYPE DataQueryGetData(DragDataObject* self, FORMATETC* request) {
    return FindFormat(self, request) ? S_OK : DV_E_FORMATETC;
}

static HRESULT STDMETHODCALLTYPE DataGetCanonicalFormatEtc(DragDataObject*, FORMATETC*, FORMATETC*) {
    return E_NOTIMPL;
}

static HRESULT STDMETHODCALLTYPE DataSetData(DragDataObject*, FORMATETC*, STGMEDIUM*, BOOL) { return E_NOTIMPL; }

static HRESULT STDMETHODCALLTYPE DataEnumFormatEtc(DragDataObject* self, DWORD direction,
                                                   IEnumFORMATETC** enumerator) {
    if (!enumerator) return E_INVALIDARG;
    if (direction != DATADIR_GET) {
        *enumerator = nullptr;
        return E_NOTIMPL;
    }
    *enumerator = CreateFormatEnumerator((IUnknown*)self, self->formats, self->formatCount, 0);
    return *enumerator ? S_OK : E_OUTOFMEMORY;
}

static HRESULT STDMETHODCALLTYPE DataDAdvise(DragDataObject*, FORMATETC*, DWORD, IAdviseSink*, DWORD*) {
    return OLE_E_ADVISENOTSUPPORTED;
}

static HRESULT STDMETHODCALLTYPE DataDUnadvise(DragDataObject*, DWORD) { return OLE_E_NOCONNECTION; }

static HRESULT STDMETHODCALLTYPE DataEnumDAdvise(DragDataObject*, IEnumSTATDATA**) {
    return OLE_E_ADVISENOTSUPPORTED;
}

static const DataObjectTable DragDataObjectMethods = {
    DataQueryInterface, DataAddRef,    DataRelease,   DataGetData,    DataGetDataHere,
    DataQueryGetData,   DataGetCanonicalFormatEtc,    DataSetData,    DataEnumFormatEtc,
    DataDAdvise,        DataDUnadvise, DataEnumDAdvise,
};

IDataObject* CreateDragDataObject(HWND window, UINT message) {
    DragDataObject* self = (DragDataObject*)calloc(1, sizeof(DragDataObject));
    if (!self) return nullptr;
    self->formats = (FORMATETC*)calloc(1, sizeof(FORMATETC));
    if (!self->formats) {
        free(self);
        return nullptr;
    }
    self->table = &DragDataObjectMethods;
    self->formats[0] = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    self->formatCount = 1;
    self->window = window;
    self->message = message;
    return (IDataObject*)self;
}

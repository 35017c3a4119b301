// FormatEnumerator: the IEnumFORMATETC that the data object hands out. A plain
// record whose first field is its interface table.
#include <cstdlib>
#include <cstring>

#include "dragdrop/drag_source.h"

struct FormatEnumerator;

struct FormatEnumeratorTable {
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(FormatEnumerator* self, REFIID iid, void** object);
    ULONG(STDMETHODCALLTYPE* AddRef)(FormatEnumerator* self);
    ULONG(STDMETHODCALLTYPE* Release)(FormatEnumerator* self);
    HRESULT(STDMETHODCALLTYPE* Next)(FormatEnumerator* self, ULONG count, FORMATETC* destination, ULONG* fetched);
    HRESULT(STDMETHODCALLTYPE* Skip)(FormatEnumerator* self, ULONG count);
    HRESULT(STDMETHODCALLTYPE* Reset)(FormatEnumerator* self);
    HRESULT(STDMETHODCALLTYPE* Clone)(FormatEnumerator* self, IEnumFORMATETC** clone);
};

struct FormatEnumerator {
    const FormatEnumeratorTable* table;
    LONG refCount;
    IUnknown* parent;  // Kept alive: every reference of the enumerator is one of the parent's.
    int position;
    int count;
    FORMATETC* formats;
};

static HRESULT STDMETHODCALLTYPE EnumQueryInterface(FormatEnumerator* self, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IEnumFORMATETC)) {
        *object = self;
        self->table->AddRef(self);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

static ULONG STDMETHODCALLTYPE EnumAddRef(FormatEnumerator* self) {
    self->parent->AddRef();
    return (ULONG)InterlockedIncrement(&self->refCount);
}

static ULONG STDMETHODCALLTYPE EnumRelease(FormatEnumerator* self) {
    IUnknown* parent = self->parent;
    LONG count = InterlockedDecrement(&self->refCount);
    if (count == 0) {
        free(self->formats);
        free(self);
    }
    parent->Release();
    return (ULONG)count;
}

static HRESULT STDMETHODCALLTYPE EnumNext(FormatEnumerator* self, ULONG count, FORMATETC* destination,
                                          ULONG* fetched) {
    if (fetched) *fetched = 0;
    if (!self->formats) return S_FALSE;
    if (!destination) return count != 1 ? E_POINTER : S_FALSE;
    ULONG copied = 0;
    while (copied < count && self->position < self->count) {
        // No entry has a target device, so a plain copy owns nothing.
        destination[copied++] = self->formats[self->position++];
    }
    if (fetched) *fetched = copied;
    return copied == count ? S_OK : S_FALSE;
}

static HRESULT STDMETHODCALLTYPE EnumSkip(FormatEnumerator* self, ULONG count) {
    if ((ULONG)(self->count - self->position) < count) {
        self->position = self->count;
        return S_FALSE;
    }
    self->position += (int)count;
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE EnumReset(FormatEnumerator* self) {
    self->position = 0;
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE EnumClone(FormatEnumerator* self, IEnumFORMATETC** clone) {
    if (!clone) return E_POINTER;
    *clone = CreateFormatEnumerator(self->parent, self->formats, self->count, self->position);
    return *clone ? S_OK : E_OUTOFMEMORY;
}

static const FormatEnumeratorTable FormatEnumeratorMethods = {
    EnumQueryInterface, EnumAddRef, EnumRelease, EnumNext, EnumSkip, EnumReset, EnumClone,
};

IEnumFORMATETC* CreateFormatEnumerator(IUnknown* parent, const FORMATETC* formats, int count, int position) {
    FormatEnumerator* self = (FormatEnumerator*)calloc(1, sizeof(FormatEnumerator));
    if (!self) return nullptr;
    if (count > 0) {
        self->formats = (FORMATETC*)calloc((size_t)count, sizeof(FORMATETC));
        if (!self->formats) {
            free(self);
            return nullptr;
        }
        memcpy(self->formats, formats, (size_t)count * sizeof(FORMATETC));
    }
    self->table = &FormatEnumeratorMethods;
    self->parent = parent;
    self->count = count;
    self->position = position < 0 ? 0 : (position > count ? count : position);
    self->table->AddRef(self);
    return (IEnumFORMATETC*)self;
}

#define CINTERFACE
#include "shellext/class_factory.h"

#include <unknwn.h>

#include <cstddef>
#include <cstdint>
#include <new>

#include "setup/library_state.h"
#include "shellext/shellty_handler.h"

namespace {

struct ShelltyClassFactory {
    const IClassFactoryVtbl* classFactoryTable;
    LONG refCount;
    uint8_t objectClass;  // 1 the first class id, 2 the second.
};

ShelltyClassFactory* FactoryOf(IClassFactory* self) { return (ShelltyClassFactory*)self; }

HRESULT STDMETHODCALLTYPE FactoryQueryInterface(IClassFactory* self, REFIID riid, void** object) {
    if (!object) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
        *object = self;
        self->lpVtbl->AddRef(self);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE FactoryAddRef(IClassFactory* self) {
    return (ULONG)InterlockedIncrement(&FactoryOf(self)->refCount);
}

ULONG STDMETHODCALLTYPE FactoryRelease(IClassFactory* self) {
    ShelltyClassFactory* factory = FactoryOf(self);
    LONG count = InterlockedDecrement(&factory->refCount);
    if (count == 0) {
        InterlockedDecrement(&LiveObjectCount);
        delete factory;
    }
    return (ULONG)count;
}

HRESULT STDMETHODCALLTYPE FactoryCreateInstance(IClassFactory* self, IUnknown* outer, REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return CreateShelltyHandler(FactoryOf(self)->objectClass, riid, object);
}

// The shell's lock requests change nothing: the live objects alone decide
// whether the library may be unloaded.
HRESULT STDMETHODCALLTYPE FactoryLockServer(IClassFactory* self, BOOL lock) { return S_OK; }

const IClassFactoryVtbl FactoryTable = {FactoryQueryInterface, FactoryAddRef, FactoryRelease,
                                        FactoryCreateInstance, FactoryLockServer};

}  // namespace

HRESULT GetShelltyClassObject(REFCLSID classId, REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    uint8_t objectClass;
    if (IsEqualCLSID(classId, ShelltyFirstClass)) objectClass = 1;
    else if (IsEqualCLSID(classId, ShelltySecondClass)) objectClass = 2;
    else return CLASS_E_CLASSNOTAVAILABLE;

    ShelltyClassFactory* factory = new (std::nothrow) ShelltyClassFactory{&FactoryTable, 0, objectClass};
    if (!factory) return E_OUTOFMEMORY;
    InterlockedIncrement(&LiveObjectCount);
    IClassFactory* self = (IClassFactory*)factory;
    // The reference taken here keeps the factory alive through its own
    // QueryInterface; a factory that nobody took goes with its release.
    FactoryAddRef(self);
    HRESULT result = FactoryQueryInterface(self, riid, object);
    FactoryRelease(self);
    return result;
}

HRESULT CanUnloadShellty() { return InterlockedCompareExchange(&LiveObjectCount, 0, 0) == 0 ? S_OK : S_FALSE; }

#include "tests/support/test_data_object.h"

#include <shlobj.h>

#include <cstring>

static int deliveries = 0;

int TestDataObjectDeliveries() { return deliveries; }

namespace {

// Final: Release deletes it through its own type, never through a base.
class TestDataObject final : public IDataObject {
public:
    explicit TestDataObject(const std::vector<TestDataFormat>& formats) : formats_(formats) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDataObject)) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        long left = --refs_;
        if (left == 0) delete this;
        return (ULONG)left;
    }
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* request, STGMEDIUM* medium) override {
        const TestDataFormat* found = Find(request);
        if (!found) return DV_E_FORMATETC;
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, found->bytes.size());
        if (!block) return E_OUTOFMEMORY;
        memcpy(GlobalLock(block), found->bytes.data(), found->bytes.size());
        GlobalUnlock(block);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        medium->pUnkForRelease = nullptr;
        ++deliveries;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* request) override {
        return Find(request) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC** out) override {
        *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_NOCONNECTION; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    const TestDataFormat* Find(const FORMATETC* request) const {
        if (!(request->tymed & TYMED_HGLOBAL)) return nullptr;
        for (const TestDataFormat& format : formats_)
            if (format.format == request->cfFormat) return &format;
        return nullptr;
    }
    std::vector<TestDataFormat> formats_;
    long refs_ = 1;
};

}  // namespace

IDataObject* CreateTestDataObject(const std::vector<TestDataFormat>& formats) { return new TestDataObject(formats); }

std::string DropFilesBytes(const std::vector<std::string>& paths) {
    DROPFILES header = {};
    header.pFiles = sizeof header;
    std::string bytes((const char*)&header, sizeof header);
    for (const std::string& path : paths) bytes.append(path.c_str(), path.size() + 1);
    bytes.push_back('\0');
    return bytes;
}

std::string WideDropFilesBytes(const std::vector<std::wstring>& paths) {
    DROPFILES header = {};
    header.pFiles = sizeof header;
    header.fWide = TRUE;
    std::string bytes((const char*)&header, sizeof header);
    for (const std::wstring& path : paths) bytes.append((const char*)path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    bytes.append(sizeof(WCHAR), '\0');
    return bytes;
}

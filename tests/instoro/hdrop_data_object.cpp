#include "tests/instoro/hdrop_data_object.h"

#include <shlobj.h>

#include <cstring>

std::wstring WideFromAnsi(const std::string& ansi) {
    int length = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), (int)ansi.size(), nullptr, 0);
    std::wstring text(length, L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), (int)ansi.size(), &text[0], length);
    return text;
}

HdropDataObject::HdropDataObject(const std::vector<std::string>& ansiFiles, bool offerHdrop)
    : offerHdrop(offerHdrop) {
    for (const std::string& file : ansiFiles) files.push_back(WideFromAnsi(file));
}

HRESULT HdropDataObject::QueryInterface(REFIID riid, void** object) {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) {
        *object = this;
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG HdropDataObject::AddRef() { return ++references; }

ULONG HdropDataObject::Release() {
    LONG count = --references;
    if (count == 0) delete this;
    return count;
}

HRESULT HdropDataObject::QueryGetData(FORMATETC* format) {
    if (!offerHdrop || format->cfFormat != CF_HDROP) return DV_E_FORMATETC;
    if (!(format->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
    return S_OK;
}

HRESULT HdropDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) {
    if (out) out->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
}

HRESULT HdropDataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
    HRESULT accepted = QueryGetData(format);
    if (accepted != S_OK) return accepted;
    // DROPFILES, then each name with its zero, then one more zero.
    size_t characters = 1;
    for (const std::wstring& file : files) characters += file.size() + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + characters * sizeof(WCHAR));
    if (!block) return E_OUTOFMEMORY;
    DROPFILES* drop = (DROPFILES*)GlobalLock(block);
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    WCHAR* name = (WCHAR*)(drop + 1);
    for (const std::wstring& file : files) {
        memcpy(name, file.c_str(), (file.size() + 1) * sizeof(WCHAR));
        name += file.size() + 1;
    }
    GlobalUnlock(block);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = block;
    medium->pUnkForRelease = nullptr;
    return S_OK;
}

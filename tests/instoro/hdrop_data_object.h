#pragma once
#include <windows.h>
#include <objidl.h>

#include <string>
#include <vector>

// A data object that carries files the way the shell hands a selection over: a
// DROPFILES block with UTF-16 names in a global memory block (CF_HDROP, all
// aspects, TYMED_HGLOBAL). Names are given in the ANSI code page, as the tests'
// narrow literals are compiled. Without files the list is empty; with
// offerHdrop false the object has no file list at all. Create with `new`; the
// last Release frees it.
class HdropDataObject final : public IDataObject {
public:
    explicit HdropDataObject(const std::vector<std::string>& files, bool offerHdrop = true);
    LONG references = 1;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override;
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

private:
    std::vector<std::wstring> files;
    bool offerHdrop;
};

// ANSI text as UTF-16.
std::wstring WideFromAnsi(const std::string& ansi);

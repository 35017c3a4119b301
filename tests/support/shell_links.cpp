#include "tests/support/shell_links.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

bool MakeShortcut(const std::string& link, const std::string& target) {
    WCHAR widePath[MAX_PATH];
    if (!MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, widePath, MAX_PATH)) return false;
    HRESULT started = CoInitialize(nullptr);
    IShellLinkA* shellLink = nullptr;
    IPersistFile* file = nullptr;
    bool saved = SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                            (void**)&shellLink)) &&
                 SUCCEEDED(shellLink->SetPath(target.c_str())) &&
                 SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, (void**)&file)) &&
                 SUCCEEDED(file->Save(widePath, TRUE));
    if (file) file->Release();
    if (shellLink) shellLink->Release();
    if (SUCCEEDED(started)) CoUninitialize();
    return saved;
}

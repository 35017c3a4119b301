#include "common/shortcut.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "common/text.h"

int ResolveShortcut(const char* shortcutPath, char* destination, size_t capacity) {
    if (capacity == 0) return 0;
    destination[0] = '\0';
    WCHAR widePath[MAX_PATH];
    if (!MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, shortcutPath, -1, widePath, MAX_PATH)) return 0;

    // COM is started for this one call; a thread that already runs COM in
    // another model keeps it, and then it is not ended here either.
    HRESULT started = CoInitialize(nullptr);
    IShellLinkA* link = nullptr;
    IPersistFile* file = nullptr;
    char target[MAX_PATH] = "";
    int resolved = 0;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, (void**)&link)) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, (void**)&file)) &&
        SUCCEEDED(file->Load(widePath, STGM_READ)) &&
        link->GetPath(target, sizeof target, nullptr, 0) == S_OK && target[0] != '\0') {
        target[sizeof target - 1] = '\0';
        resolved = CopyText(destination, capacity, target) ? 1 : 0;
        if (!resolved) destination[0] = '\0';
    }
    if (file) file->Release();
    if (link) link->Release();
    if (SUCCEEDED(started)) CoUninitialize();
    return resolved;
}

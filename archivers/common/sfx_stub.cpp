#include "archivers/common/sfx_stub.h"

#include <windows.h>

bool ArcLoadSfxStub(std::vector<uint8_t>* stub) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&ArcLoadSfxStub), &module))
        return false;
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(ARC_SFX_RESOURCE_NAME), MAKEINTRESOURCEA(ARC_SFX_RESOURCE_TYPE));
    if (!found) return false;
    DWORD size = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data || size < 64) return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    stub->assign(bytes, bytes + size);
    return true;
}

#include "tests/support/import_patch.h"

#include <cstring>

// The import table of the program file: one descriptor per library, each with
// the names of its functions and, in the same order, the slots the loader
// filled with their addresses. The calls go through the slots.
static void** FindImportSlot(const char* library, const char* function) {
    BYTE* base = (BYTE*)GetModuleHandleA(nullptr);
    const IMAGE_NT_HEADERS* headers = (const IMAGE_NT_HEADERS*)(base + ((const IMAGE_DOS_HEADER*)base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return nullptr;
    for (const IMAGE_IMPORT_DESCRIPTOR* descriptor = (const IMAGE_IMPORT_DESCRIPTOR*)(base + imports.VirtualAddress);
         descriptor->Name != 0; ++descriptor) {
        if (lstrcmpiA((const char*)(base + descriptor->Name), library) != 0 || descriptor->OriginalFirstThunk == 0)
            continue;
        const IMAGE_THUNK_DATA* names = (const IMAGE_THUNK_DATA*)(base + descriptor->OriginalFirstThunk);
        IMAGE_THUNK_DATA* slots = (IMAGE_THUNK_DATA*)(base + descriptor->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const IMAGE_IMPORT_BY_NAME* name = (const IMAGE_IMPORT_BY_NAME*)(base + names->u1.AddressOfData);
            if (strcmp((const char*)name->Name, function) == 0) return (void**)&slots->u1.Function;
        }
    }
    return nullptr;
}

static void WriteSlot(void** slot, void* value) {
    DWORD protection = 0;
    if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection)) return;
    *slot = value;
    VirtualProtect(slot, sizeof *slot, protection, &protection);
}

ImportPatch::ImportPatch(const char* library, const char* function, void* replacement) {
    slot = FindImportSlot(library, function);
    if (!slot) return;
    original = *slot;
    WriteSlot(slot, replacement);
}

ImportPatch::~ImportPatch() {
    if (slot) WriteSlot(slot, original);
}

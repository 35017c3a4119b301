#include "dragdrop/drop_files.h"

#include <shlobj.h>

#include <cstddef>
#include <cstring>

static_assert(sizeof(DROPFILES) == 20, "DROPFILES is the published 20-byte header");
static_assert(offsetof(DROPFILES, pFiles) == 0 && offsetof(DROPFILES, pt) == 4 && offsetof(DROPFILES, fNC) == 12 &&
                  offsetof(DROPFILES, fWide) == 16,
              "DROPFILES fields at their published offsets");

// Characters of a path in UTF-16 with its zero; 0 when it cannot be converted.
static int WideLength(const char* path) {
    return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
}

HGLOBAL BuildDropFiles(const char* const* paths, int count, bool wide) {
    size_t size = sizeof(DROPFILES);
    for (int i = 0; i < count; ++i) {
        if (wide) {
            int length = WideLength(paths[i]);
            if (length <= 0 || length > MAX_PATH) return nullptr;
            size += (size_t)length * sizeof(WCHAR);
        } else {
            size += strlen(paths[i]) + 1;
        }
    }
    size += wide ? sizeof(WCHAR) : 1;  // The list's closing zero, left by the zero fill.

    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!block) return nullptr;
    BYTE* bytes = (BYTE*)GlobalLock(block);
    if (!bytes) {
        GlobalFree(block);
        return nullptr;
    }
    DROPFILES* header = (DROPFILES*)bytes;
    header->pFiles = sizeof(DROPFILES);
    header->fWide = wide ? TRUE : FALSE;
    size_t offset = sizeof(DROPFILES);
    for (int i = 0; i < count; ++i) {
        if (wide) {
            int length = WideLength(paths[i]);
            MultiByteToWideChar(CP_ACP, 0, paths[i], -1, (WCHAR*)(bytes + offset), length);
            offset += (size_t)length * sizeof(WCHAR);
        } else {
            size_t length = strlen(paths[i]) + 1;
            memcpy(bytes + offset, paths[i], length);
            offset += length;
        }
    }
    GlobalUnlock(block);
    return block;
}

HGLOBAL BuildWideDropFiles(const wchar_t* const* paths, int count) {
    size_t size = sizeof(DROPFILES) + sizeof(WCHAR);  // The list's closing zero, left by the zero fill.
    for (int i = 0; i < count; ++i) {
        size_t length = wcslen(paths[i]) + 1;
        if (length > MAX_PATH) return nullptr;
        size += length * sizeof(WCHAR);
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!block) return nullptr;
    BYTE* bytes = (BYTE*)GlobalLock(block);
    if (!bytes) {
        GlobalFree(block);
        return nullptr;
    }
    DROPFILES* header = (DROPFILES*)bytes;
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    size_t offset = sizeof(DROPFILES);
    for (int i = 0; i < count; ++i) {
        size_t length = wcslen(paths[i]) + 1;
        memcpy(bytes + offset, paths[i], length * sizeof(WCHAR));
        offset += length * sizeof(WCHAR);
    }
    GlobalUnlock(block);
    return block;
}

// zip32.dll: the version record of the published zip32.dll interface. Callers
// read the zip version from it (major, minor and patch at offsets 48 to 50).
#include <windows.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "archivers/common/exports.h"
#include "archivers/common/trace.h"

#pragma pack(push, 1)
struct ZipVersionPart {
    uint8_t major;
    uint8_t minor;
    uint8_t patchLevel;
    uint8_t notUsed;
};

struct ZipVersionRecord {
    uint32_t structLength;  // Size of the record: 60.
    uint32_t flag;          // Bit 0: a beta; bit 1: uses zlib.
    char betaLevel[10];
    char date[20];
    char zlibVersion[10];
    ZipVersionPart zip;
    ZipVersionPart os2Dll;
    ZipVersionPart windowsDll;
};
#pragma pack(pop)

static_assert(sizeof(ZipVersionRecord) == 60, "the version record is 60 bytes");
static_assert(offsetof(ZipVersionRecord, zip) == 48, "");
static_assert(offsetof(ZipVersionRecord, windowsDll) == 56, "");

extern "C" void WINAPI ZpVersion(ZipVersionRecord* record) {
    ArcGuardExport(0, [&] {
        ArcTrace("ZpVersion", "%p", static_cast<void*>(record));
        if (!record) return 0;
        memset(record, 0, sizeof *record);
        record->structLength = sizeof *record;
        record->flag = 2;
        strncpy(record->date, "20 December 2026", sizeof record->date - 1);
        strncpy(record->zlibVersion, ZLIB_VERSION, sizeof record->zlibVersion - 1);
        record->zip = {1, 0, 0, 0};
        record->windowsDll = {1, 0, 0, 0};
        return 0;
    });
}

// NOA archives through noa.dll, whose functions take plain arguments and use
// the C calling convention.
#include "common/text.h"
#include "drivers/driver_classes.h"
#include "drivers/library_call.h"

typedef WORD(__cdecl* NoaGetVersionFunction)();

NoaDriver::NoaDriver(HWND owner) {
    this->owner = owner;
    CopyText(libraryName, "noa.dll");
    HMODULE module = LoadLibraryA(libraryName);
    if (!module) {
        MarkComponentAbsent(ComponentNoa);
        return;
    }
    char version[32];
    CopyText(version, ComponentFoundText);
    auto getVersion = reinterpret_cast<NoaGetVersionFunction>(
        reinterpret_cast<void*>(GetProcAddress(module, "NoaGetVersion")));
    if (getVersion) FormatArchiverVersion(getVersion(), version, sizeof version);
    FreeLibrary(module);
    MarkComponentPresent(ComponentNoa, version);
}

int32_t NoaDriver::Check(const char* archivePath, int32_t checkMode) { return 0; }

void NoaDriver::Test(const char* archivePath) {}

int32_t NoaDriver::List(const char* archivePath, ArchiveEntry* firstEntry) { return -1; }

int32_t NoaDriver::Extract(const char* archivePath, const char* destination, const char* memberList) {
    return 1;
}

int32_t NoaDriver::Compress(const char* archivePath, const char* memberList) { return 1; }

int32_t NoaDriver::MakeSfx(const char* archivePath, const char* destinationFolder) { return 1; }

void NoaDriver::DeleteMembers(const char* archivePath, const char* memberList) {}

// NOA archives through noa.dll, whose functions take plain arguments and use
// the C calling convention (the caller removes the arguments).
#include "common/text.h"
#include "drivers/driver_classes.h"
#include "drivers/driver_messages.h"
#include "drivers/library_call.h"

typedef WORD(__cdecl* NoaGetVersionFunction)();
typedef BOOL(__cdecl* NoaCheckArchiveFunction)(LPCSTR archivePath, int mode);
typedef int(__cdecl* NoaTestArchiveFunction)(HWND owner, LPCSTR archivePath);
typedef int(__cdecl* NoaOpenArchiveFunction)(LPCSTR archivePath, ArchiveEntry* firstEntry);
typedef int(__cdecl* NoaExtractArchiveFunction)(HWND owner, LPCSTR destination, LPCSTR archivePath,
                                                LPCSTR memberList);
typedef int(__cdecl* NoaMakeArchiveFunction)(HWND owner, LPCSTR archivePath, LPCSTR memberList);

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

// noa.dll loaded for one operation with `function` looked up; when either is
// missing the library is named in the missing-component message (unless
// `quietWhenAbsent` and noa.dll was already absent at start-up) and the
// module is null.
template <typename Function>
static HMODULE LoadNoa(const NoaDriver& driver, const char* function, Function* found,
                       bool quietWhenAbsent = false) {
    HMODULE module = LoadLibraryA(driver.libraryName);
    *found = module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, function)))
                    : nullptr;
    if (*found) return module;
    if (module) FreeLibrary(module);
    if (!quietWhenAbsent || ComponentPresent(ComponentNoa)) ReportMissingComponent(driver.owner, driver.libraryName);
    return nullptr;
}

int32_t NoaDriver::Check(const char* archivePath, int32_t checkMode) {
    NoaCheckArchiveFunction check;
    HMODULE module = LoadNoa(*this, "NoaCheckArchive", &check, true);
    if (!module) return 0;
    int32_t answer = check(archivePath, checkMode);
    FreeLibrary(module);
    return answer;
}

void NoaDriver::Test(const char* archivePath) {
    NoaTestArchiveFunction test;
    HMODULE module = LoadNoa(*this, "NoaTestArchive", &test);
    if (!module) return;
    test(owner, archivePath);  // The library tells the user itself.
    FreeLibrary(module);
}

int32_t NoaDriver::List(const char* archivePath, ArchiveEntry* firstEntry) {
    NoaOpenArchiveFunction open;
    HMODULE module = LoadNoa(*this, "NoaOpenArchive", &open);
    if (!module) return -1;
    int count = open(archivePath, firstEntry);
    FreeLibrary(module);
    // The library fills the table itself; what it claims beyond the table's
    // size is not counted.
    if (count < 0) return -1;
    return count > EntryTableCapacity ? EntryTableCapacity : count;
}

int32_t NoaDriver::Extract(const char* archivePath, const char* destination, const char* memberList) {
    NoaExtractArchiveFunction extract;
    HMODULE module = LoadNoa(*this, "NoaExtractArchive", &extract);
    if (!module) return 1;
    int32_t result = extract(owner, destination, archivePath, memberList);
    FreeLibrary(module);
    return result;
}

int32_t NoaDriver::Compress(const char* archivePath, const char* memberList) {
    NoaMakeArchiveFunction make;
    HMODULE module = LoadNoa(*this, "NoaMakeArchive", &make);
    if (!module) return 1;
    int32_t result = make(owner, archivePath, memberList);
    FreeLibrary(module);
    return result;
}

int32_t NoaDriver::MakeSfx(const char* archivePath, const char* destinationFolder) { return 1; }

void NoaDriver::DeleteMembers(const char* archivePath, const char* memberList) {}

// 777 archives through the console tool 777.exe, whose full path stands in
// libraryName.
#include "common/text.h"
#include "drivers/driver_classes.h"
#include "drivers/driver_messages.h"
#include "drivers/library_call.h"

Driver777::Driver777(HWND owner) {
    this->owner = owner;
    ProbeFile(Component777, "777.exe", nullptr, libraryName, sizeof libraryName);
}

int32_t Driver777::Check(const char* archivePath, int32_t checkMode) { return 0; }

void Driver777::Test(const char* archivePath) { ShowTestNotSupported(owner); }

int32_t Driver777::List(const char* archivePath, ArchiveEntry* firstEntry) { return -1; }

int32_t Driver777::Extract(const char* archivePath, const char* destination, const char* memberList) {
    return 1;
}

int32_t Driver777::Compress(const char* archivePath, const char* memberList) { return 1; }

int32_t Driver777::MakeSfx(const char* archivePath, const char* destinationFolder) { return 1; }

void Driver777::DeleteMembers(const char* archivePath, const char* memberList) {}

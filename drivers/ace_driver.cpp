// ACE archives through unace.dll's open / read-header / process-file interface.
#include "common/text.h"
#include "drivers/driver_classes.h"
#include "drivers/driver_messages.h"
#include "drivers/library_call.h"

AceDriver::AceDriver(HWND owner) {
    this->owner = owner;
    CopyText(libraryName, "unace.dll");
    ProbeLibraryLoads(ComponentUnace, libraryName);
}

int32_t AceDriver::Check(const char* archivePath, int32_t checkMode) { return 0; }

void AceDriver::Test(const char* archivePath) { ShowAceTestNotSupported(owner); }

int32_t AceDriver::List(const char* archivePath, ArchiveEntry* firstEntry) { return -1; }

int32_t AceDriver::Extract(const char* archivePath, const char* destination, const char* memberList) {
    return 1;
}

int32_t AceDriver::Compress(const char* archivePath, const char* memberList) { return 1; }

int32_t AceDriver::MakeSfx(const char* archivePath, const char* destinationFolder) { return 1; }

void AceDriver::DeleteMembers(const char* archivePath, const char* memberList) {}

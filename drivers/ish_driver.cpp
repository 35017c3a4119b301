// ISH files through ish32.dll, whose listing is a text that the driver parses.
#include "common/text.h"
#include "drivers/driver_classes.h"
#include "drivers/library_call.h"

static const ArchiverLibrary Ish = {"ish32.dll", "Ish", ComponentIsh32};

IshDriver::IshDriver(HWND owner) {
    this->owner = owner;
    CopyText(libraryName, Ish.fileName);
    ProbeArchiverLibrary(Ish);
}

int32_t IshDriver::Check(const char* archivePath, int32_t checkMode) {
    return ArchiverCheck(*this, Ish, archivePath, checkMode);
}

void IshDriver::Test(const char* archivePath) {}

int32_t IshDriver::List(const char* archivePath, ArchiveEntry* firstEntry) { return -1; }

int32_t IshDriver::Extract(const char* archivePath, const char* destination, const char* memberList) {
    return 1;
}

int32_t IshDriver::Compress(const char* archivePath, const char* memberList) { return 1; }

int32_t IshDriver::MakeSfx(const char* archivePath, const char* destinationFolder) { return 1; }

void IshDriver::DeleteMembers(const char* archivePath, const char* memberList) {}

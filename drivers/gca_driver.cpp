// GCA archives: read through ungca32.dll, written by the console tool gcac.exe.
#include "common/text.h"
#include "drivers/driver_classes.h"
#include "drivers/driver_messages.h"
#include "drivers/library_call.h"
#include "settings/settings.h"

static const ArchiverLibrary Ungca = {"ungca32.dll", "UnGCA", ComponentUngca32};

GcaDriver::GcaDriver(HWND owner) {
    this->owner = owner;
    CopyText(libraryName, Ungca.fileName);
    ProbeArchiverLibrary(Ungca);
    ProbeFile(ComponentGcac, "gcac.exe", nullptr, toolPath, sizeof toolPath);
}

int32_t GcaDriver::Check(const char* archivePath, int32_t checkMode) {
    return ArchiverCheck(*this, Ungca, archivePath, checkMode);
}

void GcaDriver::Test(const char* archivePath) { ShowTestNotSupported(owner); }

int32_t GcaDriver::List(const char* archivePath, ArchiveEntry* firstEntry) {
    return ArchiverList(*this, Ungca, archivePath, firstEntry);
}

int32_t GcaDriver::Extract(const char* archivePath, const char* destination, const char* memberList) {
    const char* switches = Settings.BehaviourSettings.IgnoreFolders ? "e " : "e -xx0 ";
    return ArchiverExtract(*this, Ungca, switches, archivePath, destination, memberList);
}

int32_t GcaDriver::Compress(const char* archivePath, const char* memberList) { return 1; }

int32_t GcaDriver::MakeSfx(const char* archivePath, const char* destinationFolder) { return 1; }

void GcaDriver::DeleteMembers(const char* archivePath, const char* memberList) {}

// Cabinet archives through cab32.dll.
#include "common/text.h"
#include "drivers/driver_classes.h"
#include "drivers/library_call.h"
#include "settings/settings.h"

static const ArchiverLibrary Cab32 = {"cab32.dll", "Cab", ComponentCab32};

CabDriver::CabDriver(HWND owner) {
    this->owner = owner;
    CopyText(libraryName, Cab32.fileName);
    ProbeArchiverLibrary(Cab32);
}

int32_t CabDriver::Check(const char* archivePath, int32_t checkMode) {
    return ArchiverCheck(*this, Cab32, archivePath, checkMode);
}

void CabDriver::Test(const char* archivePath) {}

int32_t CabDriver::List(const char* archivePath, ArchiveEntry* firstEntry) {
    return ArchiverList(*this, Cab32, archivePath, firstEntry);
}

int32_t CabDriver::Extract(const char* archivePath, const char* destination, const char* memberList) {
    const char* switches = Settings.BehaviourSettings.IgnoreFolders ? "-x -j " : "-x ";
    return ArchiverExtract(*this, Cab32, switches, archivePath, destination, memberList);
}

int32_t CabDriver::Compress(const char* archivePath, const char* memberList) { return 1; }

int32_t CabDriver::MakeSfx(const char* archivePath, const char* destinationFolder) { return 1; }

void CabDriver::DeleteMembers(const char* archivePath, const char* memberList) {}

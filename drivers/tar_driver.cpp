// Tar archives and their gzip form through tar32.dll.
#include "common/text.h"
#include "drivers/driver_classes.h"
#include "drivers/driver_messages.h"
#include "drivers/library_call.h"
#include "settings/settings.h"

static const ArchiverLibrary Tar32 = {"tar32.dll", "Tar", ComponentTar32};

TarDriver::TarDriver(HWND owner) {
    this->owner = owner;
    CopyText(libraryName, Tar32.fileName);
    ProbeArchiverLibrary(Tar32);
}

int32_t TarDriver::Check(const char* archivePath, int32_t checkMode) {
    return ArchiverCheck(*this, Tar32, archivePath, checkMode);
}

// A tar archive has no checksums of its own to test: the full check reads every
// member (and the gzip CRC) and the verdict is shown instead of a report.
void TarDriver::Test(const char* archivePath) { ShowTestVerdict(owner, Check(archivePath, 2)); }

int32_t TarDriver::List(const char* archivePath, ArchiveEntry* firstEntry) {
    return ArchiverList(*this, Tar32, archivePath, firstEntry);
}

int32_t TarDriver::Extract(const char* archivePath, const char* destination, const char* memberList) {
    const char* switches = Settings.BehaviourSettings.IgnoreFolders ? "--use-directory=0 -xvf " : "--use-directory=1 -xvf ";
    return ArchiverExtract(*this, Tar32, switches, archivePath, destination, memberList);
}

// Always gzip-compressed ("z"), whatever the new archive's name.
int32_t TarDriver::Compress(const char* archivePath, const char* memberList) {
    return ArchiverRunOnArchive(*this, Tar32, "-cvfz ", archivePath, memberList, ShowResultWanted());
}

int32_t TarDriver::MakeSfx(const char* archivePath, const char* destinationFolder) { return 1; }

void TarDriver::DeleteMembers(const char* archivePath, const char* memberList) {}

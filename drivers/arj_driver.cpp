// ARJ archives, read only, through unarj32j.dll.
#include "common/text.h"
#include "drivers/driver_classes.h"
#include "drivers/library_call.h"
#include "settings/settings.h"

static const ArchiverLibrary Unarj = {"unarj32j.dll", "Unarj", ComponentUnarj32j};

ArjDriver::ArjDriver(HWND owner) {
    this->owner = owner;
    CopyText(libraryName, Unarj.fileName);
    ProbeArchiverLibrary(Unarj);
}

int32_t ArjDriver::Check(const char* archivePath, int32_t checkMode) {
    return ArchiverCheck(*this, Unarj, archivePath, checkMode);
}

void ArjDriver::Test(const char* archivePath) {
    ArchiverRunOnArchive(*this, Unarj, "t ", archivePath, nullptr, true);  // The test report is always shown.
}

int32_t ArjDriver::List(const char* archivePath, ArchiveEntry* firstEntry) {
    return ArchiverList(*this, Unarj, archivePath, firstEntry);
}

int32_t ArjDriver::Extract(const char* archivePath, const char* destination, const char* memberList) {
    const char* switches = Settings.BehaviourSettings.IgnoreFolders ? "e -jyc -p " : "x -jyc -p ";
    return ArchiverExtract(*this, Unarj, switches, archivePath, destination, memberList);
}

int32_t ArjDriver::Compress(const char* archivePath, const char* memberList) { return 1; }

int32_t ArjDriver::MakeSfx(const char* archivePath, const char* destinationFolder) { return 1; }

void ArjDriver::DeleteMembers(const char* archivePath, const char* memberList) {}

// LZH archives through unlha32.dll, the one driver that offers all seven
// operations.
#include "common/text.h"
#include "drivers/driver_classes.h"
#include "drivers/library_call.h"
#include "settings/settings.h"

static const ArchiverLibrary Unlha = {"unlha32.dll", "Unlha", ComponentUnlha32};

LzhDriver::LzhDriver(HWND owner) {
    this->owner = owner;
    CopyText(libraryName, Unlha.fileName);
    ProbeArchiverLibrary(Unlha);
}

int32_t LzhDriver::Check(const char* archivePath, int32_t checkMode) {
    return ArchiverCheck(*this, Unlha, archivePath, checkMode);
}

void LzhDriver::Test(const char* archivePath) {
    ArchiverRunOnArchive(*this, Unlha, "t ", archivePath, nullptr, true);  // The test report is always shown.
}

int32_t LzhDriver::List(const char* archivePath, ArchiveEntry* firstEntry) {
    return ArchiverList(*this, Unlha, archivePath, firstEntry);
}

int32_t LzhDriver::Extract(const char* archivePath, const char* destination, const char* memberList) {
    const char* switches = Settings.BehaviourSettings.IgnoreFolders ? "e -a1 -jyc " : "e -a1 -jyc -x1 ";
    return ArchiverExtract(*this, Unlha, switches, archivePath, destination, memberList);
}

// The -jm switch's character for LzhMethod (lh0, lh1, lh5, lh6, lh7, lha).
static char MethodSwitch(unsigned method) {
    static const char switches[] = {'0', '1', '2', '3', '4', 'a'};
    return method < sizeof switches ? switches[method] : '2';  // Unknown values: lh5, the default.
}

int32_t LzhDriver::Compress(const char* archivePath, const char* memberList) {
    char switches[32];
    FormatText(switches, sizeof switches, "a -x1 -r2 -a1 -jm%c ",
               MethodSwitch(Settings.ArchiveOptions.LzhMethod));
    return ArchiverRunOnArchive(*this, Unlha, switches, archivePath, memberList, ShowResultWanted());
}

int32_t LzhDriver::MakeSfx(const char* archivePath, const char* destinationFolder) {
    return ArchiverRunWithFolder(*this, Unlha, "s -gw ", archivePath, destinationFolder, nullptr,
                                 ShowResultWanted());
}

void LzhDriver::DeleteMembers(const char* archivePath, const char* memberList) {
    ArchiverRunOnArchive(*this, Unlha, "d -jyd- ", archivePath, memberList, ShowResultWanted());
}

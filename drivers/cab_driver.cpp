// Cabinet archives through cab32.dll.
#include <cstring>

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

void CabDriver::Test(const char* archivePath) {
    ArchiverRunOnArchive(*this, Cab32, "-t ", archivePath, nullptr, true);  // The test report is always shown.
}

int32_t CabDriver::List(const char* archivePath, ArchiveEntry* firstEntry) {
    return ArchiverList(*this, Cab32, archivePath, firstEntry);
}

int32_t CabDriver::Extract(const char* archivePath, const char* destination, const char* memberList) {
    const char* switches = Settings.BehaviourSettings.IgnoreFolders ? "-x -j " : "-x ";
    return ArchiverExtract(*this, Cab32, switches, archivePath, destination, memberList);
}

// "-a [-r ]<method>[-v:<KB> ]": recursion whenever the list names a folder or
// the whole current folder; the method by CabMethod (0 MSZIP, 1 LZX with its
// window level, written with the brackets the library expects, 2 stored).
int32_t CabDriver::Compress(const char* archivePath, const char* memberList) {
    const ArchiveOptionsBlock& options = Settings.ArchiveOptions;
    LibraryCommand command;
    StartCommand(&command, "-a ");
    if (strstr(memberList, "*.*")) AddToCommand(&command, "-r ");
    char method[32];
    switch (options.CabMethod) {
        case 1: FormatText(method, sizeof method, "-ml[:%2d] ", options.CabLzxLevel); break;
        case 2: CopyText(method, "-ms "); break;
        default: CopyText(method, "-mz "); break;
    }
    AddToCommand(&command, method);
    if (options.CabMultiVolume) {
        char volume[32];
        FormatText(volume, sizeof volume, "-v:%ld ", static_cast<long>(options.CabVolumeSizeKB));
        AddToCommand(&command, volume);
    }
    AddQuotedToCommand(&command, archivePath);
    AddToCommand(&command, " ");
    AddToCommand(&command, memberList);
    return ArchiverRunCommand(*this, Cab32, command, ShowResultWanted());
}

int32_t CabDriver::MakeSfx(const char* archivePath, const char* destinationFolder) {
    return ArchiverRunWithFolder(*this, Cab32, "-f ", archivePath, destinationFolder, nullptr,
                                 ShowResultWanted());
}

void CabDriver::DeleteMembers(const char* archivePath, const char* memberList) {}

// YZ1 archives through yz1.dll. A Check that answers 2 (password-protected)
// makes the following List set the library's default password first.
#include <cstring>

#include "common/path_utils.h"
#include "common/text.h"
#include "drivers/driver_classes.h"
#include "drivers/driver_messages.h"
#include "drivers/library_call.h"
#include "drivers/member_lists.h"
#include "settings/settings.h"

static const ArchiverLibrary Yz1 = {"yz1.dll", "Yz1", ComponentYz1};

Yz1Driver::Yz1Driver(HWND owner) {
    this->owner = owner;
    CopyText(libraryName, Yz1.fileName);
    defaultPasswordNeeded = 0;
    ProbeArchiverLibrary(Yz1);
    ProbeFile(ComponentYzdec, "Yzdec.exe", nullptr, nullptr, 0);
}

int32_t Yz1Driver::Check(const char* archivePath, int32_t checkMode) {
    bool loaded = false;
    int32_t answer = ArchiverCheck(*this, Yz1, archivePath, checkMode, &loaded);
    // A library that could not be asked leaves the flag as it was.
    if (loaded) defaultPasswordNeeded = answer == 2;
    return answer;
}

void Yz1Driver::Test(const char* archivePath) { ShowTestVerdict(owner, Check(archivePath, 2)); }

int32_t Yz1Driver::List(const char* archivePath, ArchiveEntry* firstEntry) {
    unsigned rules = ListFirstSearchMustFind;
    if (defaultPasswordNeeded) rules |= ListSetDefaultPassword;
    return ArchiverList(*this, Yz1, archivePath, firstEntry, rules);
}

int32_t Yz1Driver::Extract(const char* archivePath, const char* destination, const char* memberList) {
    // The library extracts the whole archive: no member list, no folder switch.
    return ArchiverExtract(*this, Yz1, "x ", archivePath, destination, nullptr);
}

int32_t Yz1Driver::Compress(const char* archivePath, const char* memberList) {
    char list[CommandBufferSize];
    LibraryCommand command;
    StartCommand(&command, "c ");
    if (Settings.ArchiveOptions.Yz1Mode == 1) AddToCommand(&command, "-p ");
    if (Settings.ArchiveOptions.Yz1Mode == 2) AddToCommand(&command, "-P ");
    AddQuotedToCommand(&command, archivePath);
    AddToCommand(&command, " ");
    if (RemoveFolderWildcards(memberList, list, sizeof list)) AddToCommand(&command, list);
    else command.refused = true;  // Too long for any command line.
    return ArchiverRunCommand(*this, Yz1, command, ShowResultWanted());
}

int32_t Yz1Driver::MakeSfx(const char* archivePath, const char* destinationFolder) {
    return ArchiverRunWithFolder(*this, Yz1, "s ", archivePath, destinationFolder, nullptr, ShowResultWanted());
}

void Yz1Driver::DeleteMembers(const char* archivePath, const char* memberList) {}

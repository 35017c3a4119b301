// RAR archives: read through unrar32.dll, written by the console tool Rar.exe,
// whose self-extracting module Default.sfx must lie beside it.
#include "common/path_utils.h"
#include "common/text.h"
#include "drivers/driver_classes.h"
#include "drivers/library_call.h"
#include "settings/settings.h"

static const ArchiverLibrary Unrar = {"unrar32.dll", "Unrar", ComponentUnrar32};

RarDriver::RarDriver(HWND owner) {
    this->owner = owner;
    CopyText(libraryName, Unrar.fileName);
    ProbeArchiverLibrary(Unrar);
    ProbeLibraryLoads(ComponentUnrarDll, "Unrar.dll");
    if (ProbeFile(ComponentRarExe, "Rar.exe", nullptr, toolPath, sizeof toolPath)) {
        // Default.sfx counts only in the folder of the Rar.exe that was found.
        char folder[MAX_PATH];
        CopyText(folder, toolPath);
        *FileNamePart(folder) = '\0';
        ProbeFile(ComponentDefaultSfx, "Default.sfx", folder, nullptr, 0);
    } else {
        MarkComponentAbsent(ComponentDefaultSfx);
    }
}

int32_t RarDriver::Check(const char* archivePath, int32_t checkMode) {
    return ArchiverCheck(*this, Unrar, archivePath, checkMode);
}

void RarDriver::Test(const char* archivePath) {}

int32_t RarDriver::List(const char* archivePath, ArchiveEntry* firstEntry) {
    return ArchiverList(*this, Unrar, archivePath, firstEntry);
}

int32_t RarDriver::Extract(const char* archivePath, const char* destination, const char* memberList) {
    const char* switches = Settings.BehaviourSettings.IgnoreFolders ? "-e -u " : "-x -u ";
    return ArchiverExtract(*this, Unrar, switches, archivePath, destination, memberList);
}

int32_t RarDriver::Compress(const char* archivePath, const char* memberList) { return 1; }

int32_t RarDriver::MakeSfx(const char* archivePath, const char* destinationFolder) { return 1; }

void RarDriver::DeleteMembers(const char* archivePath, const char* memberList) {}

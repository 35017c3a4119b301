// ZIP archives: read through unzip32.dll, written through Zip32j.dll; zip32.dll,
// Izip32j.dll, Zcrypt32.dll and Sfx32gui.dat decide what is offered.
#include <cstring>

#include "common/text.h"
#include "drivers/driver_classes.h"
#include "drivers/library_call.h"
#include "settings/settings.h"

static const ArchiverLibrary Unzip = {"unzip32.dll", "UnZip", ComponentUnzip32};

// zip32.dll fills a 60-byte version record; bytes 48, 49 and 50 are the major,
// minor and patch-level numbers of the zip version.
typedef void(WINAPI* ZpVersionFunction)(void* record);

static void ProbeZipjLibrary() {
    HMODULE module = LoadLibraryA("Zip32j.dll");
    if (!module) {
        MarkComponentAbsent(ComponentZip32j);
        return;
    }
    char version[32];
    CopyText(version, ComponentFoundText);
    auto getVersion = reinterpret_cast<ArchiverGetVersionFunction>(
        reinterpret_cast<void*>(GetProcAddress(module, "ZipGetVersion")));
    if (getVersion) FormatZipjVersion(getVersion(), version, sizeof version);
    FreeLibrary(module);
    MarkComponentPresent(ComponentZip32j, version);
}

static void ProbeZip32Library() {
    HMODULE module = LoadLibraryA("zip32.dll");
    if (!module) {
        MarkComponentAbsent(ComponentZip32);
        return;
    }
    char version[32];
    CopyText(version, ComponentFoundText);
    auto zpVersion = reinterpret_cast<ZpVersionFunction>(
        reinterpret_cast<void*>(GetProcAddress(module, "ZpVersion")));
    if (zpVersion) {
        unsigned char record[60];
        memset(record, 0, sizeof record);
        zpVersion(record);
        FormatZpVersion(record[48], record[49], record[50], version, sizeof version);
    }
    FreeLibrary(module);
    MarkComponentPresent(ComponentZip32, version);
}

ZipDriver::ZipDriver(HWND owner) {
    this->owner = owner;
    CopyText(libraryName, Unzip.fileName);
    ProbeArchiverLibrary(Unzip);
    ProbeZipjLibrary();
    ProbeFile(ComponentSfx32gui, "Sfx32gui.dat", nullptr, nullptr, 0);
    ProbeZip32Library();
    ProbeLibraryLoads(ComponentIzip32j, "Izip32j.dll");
    ProbeLibraryLoads(ComponentZcrypt32, "Zcrypt32.dll");
    // Encryption needs zip32.dll, or both Zcrypt32.dll and Izip32j.dll.
    if (!ComponentPresent(ComponentZip32) &&
        (!ComponentPresent(ComponentZcrypt32) || !ComponentPresent(ComponentIzip32j)))
        Settings.ArchiveOptions.ZipEncrypt = 0;
}

int32_t ZipDriver::Check(const char* archivePath, int32_t checkMode) {
    return ArchiverCheck(*this, Unzip, archivePath, checkMode);
}

void ZipDriver::Test(const char* archivePath) {}

int32_t ZipDriver::List(const char* archivePath, ArchiveEntry* firstEntry) {
    return ArchiverList(*this, Unzip, archivePath, firstEntry);
}

int32_t ZipDriver::Extract(const char* archivePath, const char* destination, const char* memberList) {
    const char* switches = Settings.BehaviourSettings.IgnoreFolders ? "-j " : "-x1 ";
    return ArchiverExtract(*this, Unzip, switches, archivePath, destination, memberList);
}

int32_t ZipDriver::Compress(const char* archivePath, const char* memberList) { return 1; }

int32_t ZipDriver::MakeSfx(const char* archivePath, const char* destinationFolder) { return 1; }

void ZipDriver::DeleteMembers(const char* archivePath, const char* memberList) {}

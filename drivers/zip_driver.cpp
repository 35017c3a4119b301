// ZIP archives: read through unzip32.dll, written through Zip32j.dll; zip32.dll,
// Izip32j.dll, Zcrypt32.dll and Sfx32gui.dat decide what is offered.
#include <cstring>

#include "common/file_utils.h"
#include "common/path_utils.h"
#include "common/text.h"
#include "drivers/driver_classes.h"
#include "drivers/driver_files.h"
#include "drivers/library_call.h"
#include "drivers/result_text.h"
#include "settings/settings.h"

static const ArchiverLibrary Unzip = {"unzip32.dll", "UnZip", ComponentUnzip32};
static const ArchiverLibrary Zipj = {"Zip32j.dll", "Zip", ComponentZip32j};

// MakeSfx works on a copy of the archive in this folder below ProgramFolder.
static const char ZipWorkFolderName[] = "_zip_tmp_\\";

// zip32.dll fills a 60-byte version record; bytes 48, 49 and 50 are the major,
// minor and patch-level numbers of the zip version.
typedef void(WINAPI* ZpVersionFunction)(void* record);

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
    ProbeArchiverLibrary(Zipj, FormatZipjVersion);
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

void ZipDriver::Test(const char* archivePath) {
    ArchiverRunOnArchive(*this, Unzip, "-t ", archivePath, nullptr, true);  // The test report is always shown.
}

int32_t ZipDriver::List(const char* archivePath, ArchiveEntry* firstEntry) {
    return ArchiverList(*this, Unzip, archivePath, firstEntry);
}

int32_t ZipDriver::Extract(const char* archivePath, const char* destination, const char* memberList) {
    const char* switches = Settings.BehaviourSettings.IgnoreFolders ? "-j " : "-x1 ";
    return ArchiverExtract(*this, Unzip, switches, archivePath, destination, memberList);
}

int32_t ZipDriver::Compress(const char* archivePath, const char* memberList) {
    unsigned level = Settings.ArchiveOptions.ZipLevel;
    if (level > 9) level = 6;  // Out-of-range values: the default level.
    char switches[32];
    FormatText(switches, sizeof switches, "-r -S -v %s-%c ",
               Settings.ArchiveOptions.ZipEncrypt ? "-e " : "", static_cast<char>('0' + level));
    return ArchiverRunOnArchive(*this, Zipj, switches, archivePath, memberList, ShowResultWanted());
}

// Deletes the work folder with its contents; the current directory is kept.
static void RemoveZipWorkFolder(const char* workFolder) {
    char current[MAX_PATH];
    DWORD length = GetCurrentDirectoryA(sizeof current, current);
    DeleteTree(workFolder);
    if (length > 0 && length < sizeof current) SetCurrentDirectoryA(current);
}

int32_t ZipDriver::MakeSfx(const char* archivePath, const char* destinationFolder) {
    LoadedCommandFunction zip;
    if (!LoadCommandFunction(*this, Zipj, &zip)) return 1;

    char workFolder[MAX_PATH];
    char workCopy[MAX_PATH];
    bool named = FormatText(workFolder, sizeof workFolder, "%s%s", ProgramFolder, ZipWorkFolderName) &&
                 FormatText(workCopy, sizeof workCopy, "%s%s", workFolder, FileNamePart(archivePath)) &&
                 WithExtension(workCopy, sizeof workCopy, "zip");
    if (named) {
        MakeFolderPath(workFolder);
        CreateDirectoryA(workFolder, nullptr);  // An existing folder is reused.
    }
    if (!named || !CopyFileA(archivePath, workCopy, FALSE)) {
        FreeLibrary(zip.module);
        MessageBoxA(owner, "自己解凍書庫作成失敗!!\n作業ファイルの作成失敗", "警告", MB_OK | MB_ICONWARNING);
        if (named) RemoveZipWorkFolder(workFolder);
        return 1;
    }

    LibraryCommand command;
    StartCommand(&command, "--sfx ");
    AddQuotedToCommand(&command, workCopy);
    char output[OutputBufferSize];
    int32_t result = CallCommandFunction(*this, zip, command, output);
    if (result != 0) {
        RemoveZipWorkFolder(workFolder);
        return result;
    }

    // The library wrote the program beside the work copy, named like it with "exe".
    char program[MAX_PATH];
    char target[MAX_PATH];
    bool copied = CopyText(program, workCopy) && WithExtension(program, sizeof program, "exe") &&
                  CopyText(target, destinationFolder) && AddTrailingBackslash(target, sizeof target) &&
                  AppendText(target, FileNamePart(program)) && CopyFileA(program, target, FALSE);
    RemoveZipWorkFolder(workFolder);
    if (!copied) return 1;
    if (ShowResultWanted()) ShowResultText(owner, output, sizeof output, nullptr);
    return 0;
}

// ZIP members are deleted by rebuilding the archive (extract, remove, compress
// again), which the caller does when zip32.dll is present.
void ZipDriver::DeleteMembers(const char* archivePath, const char* memberList) {}

// RAR archives: read through unrar32.dll, written by the console tool Rar.exe,
// whose self-extracting module Default.sfx must lie beside it.
#include "common/file_utils.h"
#include "common/path_utils.h"
#include "common/text.h"
#include "drivers/console_runner.h"
#include "drivers/driver_classes.h"
#include "drivers/driver_files.h"
#include "drivers/library_call.h"
#include "drivers/password_prompt.h"
#include "settings/settings.h"

static const ArchiverLibrary Unrar = {"unrar32.dll", "Unrar", ComponentUnrar32};

// Rar.exe ends with 1 after non-fatal errors (a source file it could not
// read, for one): the archive is made all the same. 2 and above are failures.
static const DWORD RarWarningCode = 1;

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

void RarDriver::Test(const char* archivePath) {
    ArchiverRunOnArchive(*this, Unrar, "-t ", archivePath, nullptr, true);  // The test report is always shown.
}


int32_t RarDriver::List(const char* archivePath, ArchiveEntry* firstEntry) {
    return ArchiverList(*this, Unrar, archivePath, firstEntry);
}

int32_t RarDriver::Extract(const char* archivePath, const char* destination, const char* memberList) {
    const char* switches = Settings.BehaviourSettings.IgnoreFolders ? "-e -u " : "-x -u ";
    return ArchiverExtract(*this, Unrar, switches, archivePath, destination, memberList);
}

// Whether a name of the list would be read by Rar.exe as a switch or a list
// file ("-df" deletes the sources after packing).
static bool HasSwitchLikeName(const char* memberList) {
    for (const char* p = memberList; *p; ++p) {
        bool starts = p == memberList || p[-1] == ' ' || (p[-1] == '"' && (p - 1 == memberList || p[-2] == ' '));
        if (starts && (*p == '-' || *p == '@')) return true;
    }
    return false;
}

int32_t RarDriver::Compress(const char* archivePath, const char* memberList) {
    if (!ComponentPresent(ComponentRarExe)) return 1;
    const ArchiveOptionsBlock& options = Settings.ArchiveOptions;
    ConsoleArguments arguments;
    StartConsoleArguments(&arguments);
    AddConsoleArgument(&arguments, "a");
    AddConsoleArgument(&arguments, "-r0");
    char level[16];
    FormatText(level, sizeof level, "-m%d", options.RarLevel <= 5 ? (int)options.RarLevel : 3);
    AddConsoleArgument(&arguments, level);
    if (options.RarMultiVolume) {
        char volume[32];
        FormatText(volume, sizeof volume, "-v%lub", (unsigned long)options.RarVolumeSizeBytes);
        AddConsoleArgument(&arguments, volume);
    }
    if (options.RarPassword) {
        // Rar.exe takes the password only on its command line. It goes to the
        // process directly (no command interpreter, no trace), and every copy
        // of it here is wiped after the run.
        char password[PasswordCapacity];
        if (PromptPassword(owner, password, sizeof password) && password[0]) {
            char passwordSwitch[PasswordCapacity + 2];
            FormatText(passwordSwitch, sizeof passwordSwitch, "-p%s", password);
            AddConsoleArgument(&arguments, passwordSwitch);
            SecureZeroMemory(passwordSwitch, sizeof passwordSwitch);
        }
        SecureZeroMemory(password, sizeof password);
    }
    // A source named like a switch would change what Rar.exe does: the
    // switches end there.
    if (HasSwitchLikeName(memberList)) AddConsoleArgument(&arguments, "--");
    AddConsoleArgument(&arguments, archivePath);
    AddConsoleMemberList(&arguments, memberList);
    int32_t result = ConsoleRunner(owner, toolPath, arguments, "Rar.exe", RarWarningCode);
    SecureZeroMemory(&arguments, sizeof arguments);
    return result;
}

// A file that already has the program's name beside the archive belongs to
// the user when the program is made for another folder: it is moved aside
// under a free name for the run and put back afterwards, so that Rar.exe's
// program does not replace it.
static bool MoveAside(const char* path, char* aside, size_t capacity) {
    aside[0] = '\0';
    if (!FileExists(path)) return true;
    for (int number = 0; number < 100; ++number) {
        if (!FormatText(aside, capacity, "%s.%d.keep", path, number)) break;
        if (!FileExists(aside) && MoveFileA(path, aside)) return true;
    }
    aside[0] = '\0';
    return false;
}

static void PutBack(const char* aside, const char* path) {
    if (aside[0]) MoveFileExA(aside, path, MOVEFILE_REPLACE_EXISTING);
}

int32_t RarDriver::MakeSfx(const char* archivePath, const char* destinationFolder) {
    if (!ComponentPresent(ComponentDefaultSfx)) return 1;
    // Rar.exe writes the program beside the archive, named like it with "exe".
    char program[MAX_PATH];
    char archiveFolder[MAX_PATH];
    char target[MAX_PATH];
    if (!CopyText(program, archivePath) || !WithExtension(program, sizeof program, "exe") ||
        !CopyText(archiveFolder, archivePath))
        return 1;
    *FileNamePart(archiveFolder) = '\0';
    const bool inPlace = SameFolder(archiveFolder, destinationFolder);
    if (!inPlace && (!CopyText(target, destinationFolder) || !AddTrailingBackslash(target, sizeof target) ||
                     !AppendText(target, FileNamePart(program))))
        return 1;
    char aside[MAX_PATH + 16];
    if (!inPlace && !MoveAside(program, aside, sizeof aside)) return 1;

    ConsoleArguments arguments;
    StartConsoleArguments(&arguments);
    AddConsoleArgument(&arguments, "s");
    AddConsoleArgument(&arguments, archivePath);
    int32_t result = ConsoleRunner(owner, toolPath, arguments, "Rar.exe(or Default.sfx)", RarWarningCode);
    if (inPlace) return result == 0 && FileExists(program) ? 0 : 1;

    bool moved = result == 0 && FileExists(program) && CopyFileA(program, target, FALSE);
    if (moved) DeleteFileA(program);
    PutBack(aside, program);
    return moved ? 0 : 1;
}

void RarDriver::DeleteMembers(const char* archivePath, const char* memberList) {}

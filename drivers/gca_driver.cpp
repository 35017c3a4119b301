// GCA archives: read through ungca32.dll, written by the console tool gcac.exe.
#include "common/file_utils.h"
#include "common/path_utils.h"
#include "common/text.h"
#include "drivers/console_runner.h"
#include "drivers/driver_classes.h"
#include "drivers/driver_messages.h"
#include "drivers/driver_files.h"
#include "drivers/library_call.h"
#include "drivers/password_prompt.h"
#include "settings/settings.h"

static const ArchiverLibrary Ungca = {"ungca32.dll", "UnGCA", ComponentUngca32};

GcaDriver::GcaDriver(HWND owner) {
    this->owner = owner;
    CopyText(libraryName, Ungca.fileName);
    ProbeArchiverLibrary(Ungca);
    ProbeFile(ComponentGcac, "gcac.exe", nullptr, toolPath, sizeof toolPath);
}

int32_t GcaDriver::Check(const char* archivePath, int32_t checkMode) {
    return ArchiverCheck(*this, Ungca, archivePath, checkMode);
}

void GcaDriver::Test(const char* archivePath) { ShowTestNotSupported(owner); }

int32_t GcaDriver::List(const char* archivePath, ArchiveEntry* firstEntry) {
    return ArchiverList(*this, Ungca, archivePath, firstEntry);
}

int32_t GcaDriver::Extract(const char* archivePath, const char* destination, const char* memberList) {
    const char* switches = Settings.BehaviourSettings.IgnoreFolders ? "e " : "e -xx0 ";
    return ArchiverExtract(*this, Ungca, switches, archivePath, destination, memberList);
}

int32_t GcaDriver::Compress(const char* archivePath, const char* memberList) {
    if (toolPath[0] == '\0') {
        ReportMissingComponent(owner, "gcac.exe");
        return 1;
    }
    // gcac.exe packs a whole folder: the sources are staged in the WorkFolder's
    // sub-folder named after the archive, which then becomes the current folder.
    char base[MAX_PATH];
    CopyText(base, FileNamePart(archivePath));
    if (char* point = FindSingleByteChar(base, '.', 1)) *point = '\0';
    char staging[MAX_PATH];
    if (!CopyText(staging, WorkFolder) || !AppendText(staging, base) || !AddTrailingBackslash(staging, sizeof staging)) {
        ReportCommandRefused(owner, CommandRefusedTooLong);
        return 1;
    }
    if (!ClearWorkFolderForSources(owner)) return 1;
    CopyQuotedList(memberList, WorkFolder, base);
    MakeFolderPath(staging);
    if (!SetCurrentDirectoryA(staging)) {
        ReportMissingComponent(owner, staging);
        return 1;
    }

    static const char methods[] = {'n', 'a', 's'};
    unsigned method = Settings.ArchiveOptions.GcaMethod;
    char letter[2] = {methods[method < sizeof methods ? method : 1], '\0'};
    ConsoleArguments arguments;
    StartConsoleArguments(&arguments);
    AddConsoleArgument(&arguments, letter);
    if (Settings.ArchiveOptions.GcaPassword) {
        // gcac.exe takes the password only on its command line; it goes to the
        // process directly and every copy here is wiped after the run.
        char password[PasswordCapacity];
        if (PromptPassword(owner, password, sizeof password) && password[0]) {
            char passwordSwitch[PasswordCapacity + 2];
            FormatText(passwordSwitch, sizeof passwordSwitch, "-p%s", password);
            AddConsoleArgument(&arguments, passwordSwitch);
            SecureZeroMemory(passwordSwitch, sizeof passwordSwitch);
        }
        SecureZeroMemory(password, sizeof password);
    }
    AddConsoleArgument(&arguments, archivePath);
    AddConsoleArgument(&arguments, "*.*");
    // The staging folder stays, and stays current: the next use of the
    // WorkFolder clears it.
    int32_t result = ConsoleRunner(owner, toolPath, arguments, "gcac.exe");
    SecureZeroMemory(&arguments, sizeof arguments);
    return result;
}

int32_t GcaDriver::MakeSfx(const char* archivePath, const char* destinationFolder) { return 1; }

void GcaDriver::DeleteMembers(const char* archivePath, const char* memberList) {}

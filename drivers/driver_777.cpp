// 777 archives through the console tool 777.exe, whose full path stands in
// libraryName. The tool cannot list an archive: the listing is one fixed
// entry, and extraction always takes the whole archive.
#include <cstring>

#include "common/file_utils.h"
#include "common/text.h"
#include "drivers/console_runner.h"
#include "drivers/driver_classes.h"
#include "drivers/driver_files.h"
#include "drivers/driver_messages.h"
#include "drivers/library_call.h"
#include "settings/settings.h"

Driver777::Driver777(HWND owner) {
    this->owner = owner;
    ProbeFile(Component777, "777.exe", nullptr, libraryName, sizeof libraryName);
}

int32_t Driver777::Check(const char* archivePath, int32_t checkMode) {
    if (!ComponentPresent(Component777)) return 0;
    HANDLE file = CreateFileA(archivePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    char signature[3] = {};
    DWORD got = 0;
    BOOL read = ReadFile(file, signature, sizeof signature, &got, nullptr);
    CloseHandle(file);
    return read && got == sizeof signature && memcmp(signature, "777", 3) == 0 ? 1 : 0;
}

void Driver777::Test(const char* archivePath) { ShowTestNotSupported(owner); }

int32_t Driver777::List(const char* archivePath, ArchiveEntry* firstEntry) {
    memset(firstEntry, 0, sizeof *firstEntry);
    CopyText(firstEntry->fileName, "777の中身は現在取得不可能です");
    CopyText(firstEntry->method, "-777-");
    return 1;
}

int32_t Driver777::Extract(const char* archivePath, const char* destination, const char* memberList) {
    if (!ComponentPresent(Component777)) return 1;
    // The tool extracts into the current folder: the destination for the run,
    // the caller's folder again on every way out.
    CurrentFolderKeeper keeper;
    if (!SetCurrentDirectoryA(destination)) {
        ReportMissingComponent(owner, destination);
        return 1;
    }
    ConsoleArguments arguments;
    StartConsoleArguments(&arguments);
    AddConsoleArgument(&arguments, "x");
    AddConsoleArgument(&arguments, archivePath);
    return ConsoleRunner(owner, libraryName, arguments, libraryName);
}

int32_t Driver777::Compress(const char* archivePath, const char* memberList) {
    if (!ComponentPresent(Component777)) return 1;
    // The tool packs the current folder: the sources are copied into the
    // emptied WorkFolder, which stays current afterwards.
    if (!ClearWorkFolderForSources(owner)) return 1;
    CopyQuotedList(memberList, WorkFolder, nullptr);
    if (!SetCurrentDirectoryA(WorkFolder)) {
        ReportMissingComponent(owner, WorkFolder);
        return 1;
    }
    ConsoleArguments arguments;
    StartConsoleArguments(&arguments);
    AddConsoleArgument(&arguments, "a");
    AddConsoleArgument(&arguments, "-mg");
    AddConsoleArgument(&arguments, "-r");
    AddConsoleArgument(&arguments, archivePath);
    return ConsoleRunner(owner, libraryName, arguments, libraryName);
}

int32_t Driver777::MakeSfx(const char* archivePath, const char* destinationFolder) { return 1; }

void Driver777::DeleteMembers(const char* archivePath, const char* memberList) {}

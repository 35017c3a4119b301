// ISH files through ish32.dll, whose listing is a text that the driver parses
// and whose extraction goes through its own function IshEx.
#include <cstring>

#include "common/text.h"
#include "drivers/driver_classes.h"
#include "drivers/driver_messages.h"
#include "drivers/ish_listing.h"
#include "drivers/library_call.h"
#include "drivers/result_text.h"

static const ArchiverLibrary Ish = {"ish32.dll", "Ish", ComponentIsh32};

// Neither function takes an owner window.
typedef int(WINAPI* IshFileListFunction)(LPCSTR archivePath, LPSTR listing, DWORD size);
typedef int(WINAPI* IshExFunction)(LPCSTR commandLine, LPSTR output, DWORD size);

IshDriver::IshDriver(HWND owner) {
    this->owner = owner;
    CopyText(libraryName, Ish.fileName);
    ProbeArchiverLibrary(Ish);
}

int32_t IshDriver::Check(const char* archivePath, int32_t checkMode) {
    return ArchiverCheck(*this, Ish, archivePath, checkMode);
}

void IshDriver::Test(const char* archivePath) { ShowTestVerdict(owner, Check(archivePath, 2)); }

// Loads ish32.dll and looks up `function`; reports the library missing and
// gives null when either fails.
static HMODULE LoadIsh(HWND owner, const char* function, FARPROC* found) {
    HMODULE module = LoadLibraryA(Ish.fileName);
    *found = module ? GetProcAddress(module, function) : nullptr;
    if (*found) return module;
    if (module) FreeLibrary(module);
    ReportMissingComponent(owner, Ish.fileName);
    return nullptr;
}

int32_t IshDriver::List(const char* archivePath, ArchiveEntry* firstEntry) {
    FARPROC found;
    HMODULE module = LoadIsh(owner, "IshFileList", &found);
    if (!module) return -1;
    auto fileList = reinterpret_cast<IshFileListFunction>(reinterpret_cast<void*>(found));
    static char listing[OutputBufferSize];
    listing[0] = '\0';
    fileList(archivePath, listing, OutputBufferSize - 1);
    FreeLibrary(module);
    listing[OutputBufferSize - 1] = '\0';  // Whatever the library wrote, the parse stops here.
    return ParseIshListing(listing, strlen(listing), firstEntry, EntryTableCapacity);
}

int32_t IshDriver::Extract(const char* archivePath, const char* destination, const char* memberList) {
    // The whole file is extracted: the member list and IgnoreFolders do not apply.
    LibraryCommand command;
    StartCommand(&command, " ");
    AddQuotedToCommand(&command, archivePath);
    AddToCommand(&command, " /f=");
    AddQuotedToCommand(&command, destination);
    FARPROC found;
    HMODULE module = LoadIsh(owner, "IshEx", &found);
    if (!module) return 1;
    if (command.refused) {
        FreeLibrary(module);
        ReportCommandRefused(owner, command.reason);
        return 1;
    }
    auto ishEx = reinterpret_cast<IshExFunction>(reinterpret_cast<void*>(found));
    static char output[OutputBufferSize];
    output[0] = '\0';
    int32_t result = ishEx(command.text, output, OutputBufferSize - 1);
    FreeLibrary(module);
    output[OutputBufferSize - 1] = '\0';
    if (ShowResultWanted()) ShowResultText(owner, output, OutputBufferSize, nullptr);
    return result;
}

int32_t IshDriver::Compress(const char* archivePath, const char* memberList) { return 1; }

int32_t IshDriver::MakeSfx(const char* archivePath, const char* destinationFolder) { return 1; }

void IshDriver::DeleteMembers(const char* archivePath, const char* memberList) {}

// The exports of unarj32j.dll. Each one leaves a trace line (when ARCHIVER_TRACE
// is set) before it does anything else.
#include <windows.h>

#include <string>

#include "archivers/arj/unarj_commands.h"
#include "archivers/common/archiver_api.h"
#include "archivers/common/command_line.h"
#include "archivers/common/find_handles.h"
#include "archivers/common/report.h"
#include "archivers/common/trace.h"

// Version 1.00, given as 100.
static const WORD UnarjVersion = 100;

// ARJ's own password switch; its value never reaches the trace.
static const char* const SecretSwitches[] = {"-g", nullptr};

extern "C" {

WORD WINAPI UnarjGetVersion() {
    ArcTrace("UnarjGetVersion", "%s", "");
    return UnarjVersion;
}

BOOL WINAPI UnarjCheckArchive(LPCSTR archivePath, int mode) {
    ArcTrace("UnarjCheckArchive", "%s\t%d", archivePath ? archivePath : "(null)", mode);
    if (!archivePath) return FALSE;
    return UnarjCheck(archivePath, mode) ? TRUE : FALSE;
}

int WINAPI Unarj(HWND owner, LPCSTR commandLine, LPSTR output, DWORD outputSize) {
    ArcTraceCommand("Unarj", owner, commandLine, outputSize, SecretSwitches);
    ArcReport report;
    ArcBeginReport(&report, output, outputSize);
    ArcCommand command;
    std::string error;
    if (!ArcParseCommand(commandLine, ArcCommandSyntax::CommandLetter, &command, &error)) {
        ArcReportLine(&report, "%s", error.c_str());
        return ArcErrorCommand;
    }
    // A password on the command line would travel through traces and process
    // lists; the library asks for it in its own dialog instead.
    if (ArcSwitchValue(command, "-g")) {
        ArcReportLine(&report, "-g: passwords are not taken from the command line; the library asks for them.");
        return ArcErrorNotSupported;
    }
    switch (command.command) {
        case 't': return UnarjTest(owner, command, &report);
        case 'e':
        case 'x': return UnarjExtract(owner, command, &report);
        case 'l':
        case 'v': return UnarjList(command, &report);
        default:
            ArcReportLine(&report, "%c: unknown command.", command.command);
            return ArcErrorCommand;
    }
}

HARC WINAPI UnarjOpenArchive(HWND owner, LPCSTR archivePath, DWORD mode) {
    ArcTrace("UnarjOpenArchive", "%p\t%s\t%lu", static_cast<void*>(owner), archivePath ? archivePath : "(null)",
             static_cast<unsigned long>(mode));
    if (!archivePath) return nullptr;
    ArcListing* listing = UnarjMakeListing(archivePath);
    return listing ? ArcOpenHandle(listing) : nullptr;
}

int WINAPI UnarjFindFirst(HARC archive, LPCSTR wildcard, ArcMemberInfo* member) {
    ArcTrace("UnarjFindFirst", "%llu\t%s", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(archive)),
             wildcard ? wildcard : "(null)");
    return ArcFindFirstMember(archive, wildcard, member);
}

int WINAPI UnarjFindNext(HARC archive, ArcMemberInfo* member) {
    ArcTrace("UnarjFindNext", "%llu", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(archive)));
    return ArcFindNextMember(archive, member);
}

int WINAPI UnarjCloseArchive(HARC archive) {
    ArcTrace("UnarjCloseArchive", "%llu", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(archive)));
    return ArcCloseHandle(archive);
}

}  // extern "C"

// The whole sizes of the member found last, for members of 4 GiB or more.
ARC_SIZE_EX_EXPORTS(Unarj)

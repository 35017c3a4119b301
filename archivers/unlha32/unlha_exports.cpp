// The exports of unlha32.dll. Each one leaves a trace line (when ARCHIVER_TRACE
// is set) before it does anything else.
#include <windows.h>

#include <string>

#include "archivers/common/archiver_api.h"
#include "archivers/common/command_line.h"
#include "archivers/common/find_handles.h"
#include "archivers/common/progress_window.h"
#include "archivers/common/report.h"
#include "archivers/common/trace.h"
#include "archivers/unlha32/unlha_commands.h"

// Version 1.00, given as 100.
static const WORD UnlhaVersion = 100;

extern "C" {

WORD WINAPI UnlhaGetVersion() {
    ArcTrace("UnlhaGetVersion", "%s", "");
    return UnlhaVersion;
}

BOOL WINAPI UnlhaCheckArchive(LPCSTR archivePath, int mode) {
    ArcTrace("UnlhaCheckArchive", "%s\t%d", archivePath ? archivePath : "(null)", mode);
    if (!archivePath) return FALSE;
    return UnlhaCheck(archivePath, mode) ? TRUE : FALSE;
}

int WINAPI Unlha(HWND owner, LPCSTR commandLine, LPSTR output, DWORD outputSize) {
    ArcTraceCommand("Unlha", owner, commandLine, outputSize, nullptr);
    ArcReport report;
    ArcBeginReport(&report, output, outputSize);
    ArcCommand command;
    std::string error;
    if (!ArcParseCommand(commandLine, ArcCommandSyntax::CommandLetter, &command, &error)) {
        ArcReportLine(&report, "%s", error.c_str());
        return ArcErrorCommand;
    }
    switch (command.command) {
        case 't': return UnlhaTest(command, &report);
        case 'e':
        case 'x':
            ArcBeginProgress(owner, "解凍しています");
            return ArcEndProgress(UnlhaExtract(command, &report), &report);
        case 'l':
        case 'v': return UnlhaList(command, &report);
        case 'a':
            ArcBeginProgress(owner, "圧縮しています");
            return ArcEndProgress(UnlhaAdd(command, &report), &report);
        case 'd': return UnlhaDelete(command, &report);
        case 's': return UnlhaMakeSfx(command, &report);
        default:
            ArcReportLine(&report, "%c: unknown command.", command.command);
            return ArcErrorCommand;
    }
}

HARC WINAPI UnlhaOpenArchive(HWND owner, LPCSTR archivePath, DWORD mode) {
    ArcTrace("UnlhaOpenArchive", "%p\t%s\t%lu", static_cast<void*>(owner), archivePath ? archivePath : "(null)",
             static_cast<unsigned long>(mode));
    if (!archivePath) return nullptr;
    ArcListing* listing = UnlhaMakeListing(archivePath);
    return listing ? ArcOpenHandle(listing) : nullptr;
}

int WINAPI UnlhaFindFirst(HARC archive, LPCSTR wildcard, ArcMemberInfo* member) {
    ArcTrace("UnlhaFindFirst", "%llu\t%s", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(archive)),
             wildcard ? wildcard : "(null)");
    return ArcFindFirstMember(archive, wildcard, member);
}

int WINAPI UnlhaFindNext(HARC archive, ArcMemberInfo* member) {
    ArcTrace("UnlhaFindNext", "%llu", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(archive)));
    return ArcFindNextMember(archive, member);
}

int WINAPI UnlhaCloseArchive(HARC archive) {
    ArcTrace("UnlhaCloseArchive", "%llu", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(archive)));
    return ArcCloseHandle(archive);
}

}  // extern "C"

// The whole sizes of the member found last, for members of 4 GiB or more.
ARC_SIZE_EX_EXPORTS(Unlha)

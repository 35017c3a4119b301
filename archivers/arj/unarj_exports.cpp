// The exports of unarj32j.dll (prefix Unarj), each traced when ARCHIVER_TRACE
// names a file; the kit's export functions do the tracing and stop exceptions.
#include <windows.h>

#include "archivers/arj/unarj_commands.h"
#include "archivers/common/exports.h"
#include "archivers/common/progress_window.h"

namespace {

// Version 1.00, given as 100.
constexpr WORD UnarjVersion = 100;

// ARJ's own password switch; its value never reaches the trace.
const char* const SecretSwitches[] = {"-g", nullptr};

ArcListing* MakeListing(HWND, const char* archivePath) { return UnarjMakeListing(archivePath); }

int RunCommand(HWND owner, const ArcCommand& command, ArcReport* report) {
    // A password on the command line would travel through traces and process
    // lists; the library asks for it in its own dialog instead.
    if (ArcSwitchValue(command, "-g")) {
        ArcReportLine(report, "-g: passwords are not taken from the command line; the library asks for them.");
        return ArcErrorNotSupported;
    }
    switch (command.command) {
        case 't': return UnarjTest(owner, command, report);
        case 'e':
        case 'x':
            ArcBeginProgress(owner, "解凍しています");
            return ArcEndProgress(UnarjExtract(owner, command, report), report);
        case 'l':
        case 'v': return UnarjList(command, report);
        default:
            ArcReportLine(report, "%c: unknown command.", command.command);
            return ArcErrorCommand;
    }
}

}  // namespace

extern "C" int WINAPI Unarj(HWND owner, LPCSTR commandLine, LPSTR output, DWORD outputSize) {
    return ArcExportParsedCommand("Unarj", owner, commandLine, output, outputSize, SecretSwitches,
                                  ArcCommandSyntax::CommandLetter, nullptr, RunCommand);
}

ARC_VERSION_EXPORT(Unarj, UnarjVersion)
ARC_ARCHIVE_EXPORTS(Unarj, UnarjCheck, MakeListing)

// The exports of unlha32.dll (prefix Unlha), each traced when ARCHIVER_TRACE
// names a file; the kit's export functions do the tracing and stop exceptions.
#include <windows.h>

#include "archivers/common/exports.h"
#include "archivers/common/progress_window.h"
#include "archivers/unlha32/unlha_commands.h"

namespace {

// Version 1.00, given as 100.
constexpr WORD UnlhaVersion = 100;

ArcListing* MakeListing(HWND, const char* archivePath) { return UnlhaMakeListing(archivePath); }

int RunCommand(HWND owner, const ArcCommand& command, ArcReport* report) {
    switch (command.command) {
        case 't': return UnlhaTest(command, report);
        case 'e':
        case 'x':
            ArcBeginProgress(owner, "解凍しています");
            return ArcEndProgress(UnlhaExtract(command, report), report);
        case 'l':
        case 'v': return UnlhaList(command, report);
        case 'a':
            ArcBeginProgress(owner, "圧縮しています");
            return ArcEndProgress(UnlhaAdd(command, report), report);
        case 'd': return UnlhaDelete(command, report);
        case 's': return UnlhaMakeSfx(command, report);
        default:
            ArcReportLine(report, "%c: unknown command.", command.command);
            return ArcErrorCommand;
    }
}

}  // namespace

extern "C" int WINAPI Unlha(HWND owner, LPCSTR commandLine, LPSTR output, DWORD outputSize) {
    return ArcExportParsedCommand("Unlha", owner, commandLine, output, outputSize, nullptr,
                                  ArcCommandSyntax::CommandLetter, nullptr, RunCommand);
}

ARC_VERSION_EXPORT(Unlha, UnlhaVersion)
ARC_ARCHIVE_EXPORTS(Unlha, UnlhaCheck, MakeListing)

// The exports of cab32.dll (prefix Cab), each traced when ARCHIVER_TRACE names
// a file; the kit's export functions do the tracing and stop exceptions. The
// command line carries no command word: the first of the switches -t, -x, -l,
// -a and -f names the command.
#include <windows.h>

#include <string>

#include "archivers/cab/cab_commands.h"
#include "archivers/common/exports.h"
#include "archivers/common/progress_window.h"

namespace {

// Version 1.00 in the Common Archiver API form (shown as "1.00").
constexpr WORD CabVersion = 100;

ArcListing* MakeListing(HWND, const char* archivePath) { return CabMakeListing(archivePath); }

char CommandOf(const ArcCommand& command) {
    for (const std::string& word : command.switches) {
        if (word.size() < 2) continue;
        char letter = static_cast<char>(word[1] | 0x20);
        bool bare = word.size() == 2;
        if (bare && (letter == 't' || letter == 'x' || letter == 'l' || letter == 'f')) return letter;
        if (letter == 'a' && bare) return 'a';
    }
    return 0;
}

int RunCommand(HWND owner, const ArcCommand& command, ArcReport* report) {
    switch (CommandOf(command)) {
        case 't': return CabTestCommand(command, report);
        case 'x':
            ArcBeginProgress(owner, "解凍しています");
            return ArcEndProgress(CabExtractCommand(command, report), report);
        case 'l': return CabListCommand(command, report);
        case 'a':
            ArcBeginProgress(owner, "圧縮しています");
            return ArcEndProgress(CabAddCommand(command, report), report);
        case 'f': return CabMakeSfxCommand(command, report);
        default:
            ArcReportLine(report, "No command switch (-t, -x, -l, -a or -f).");
            return ArcErrorCommand;
    }
}

}  // namespace

extern "C" int WINAPI Cab(HWND owner, LPCSTR commandLine, LPSTR output, DWORD outputSize) {
    return ArcExportParsedCommand("Cab", owner, commandLine, output, outputSize, nullptr,
                                  ArcCommandSyntax::SwitchesOnly, "No command line.", RunCommand);
}

ARC_VERSION_EXPORT(Cab, CabVersion)
ARC_ARCHIVE_EXPORTS(Cab, CabCheck, MakeListing)

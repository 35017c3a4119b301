// The exports of unarj32j.dll (prefix Unarj), each traced when ARCHIVER_TRACE
// names a file; the kit's export functions do the tracing and stop exceptions.
#include <windows.h>

#include "archivers/arj/unarj_commands.h"
#include "archivers/common/exports.h"

namespace {

// Version 1.00, given as 100.
constexpr WORD UnarjVersion = 100;

// ARJ's own password switch; its value never reaches the trace.
const char* const SecretSwitches[] = {"-g", nullptr};

ArcListing* MakeListing(HWND, const char* archivePath) { return UnarjMakeListing(archivePath); }

const ArcCommandRow Commands[] = {
    {"t", nullptr, UnarjTest, nullptr},
    {"ex", nullptr, UnarjExtract, "解凍しています"},
    {"lv", UnarjList, nullptr, nullptr},
};

int RunCommand(HWND owner, const ArcCommand& command, ArcReport* report) {
    // A password on the command line would travel through traces and process
    // lists; the library asks for it in its own dialog instead.
    if (ArcSwitchValue(command, "-g")) {
        ArcReportLine(report, "-g: passwords are not taken from the command line; the library asks for them.");
        return ArcErrorNotSupported;
    }
    return ArcRunCommandTable(Commands, sizeof Commands / sizeof Commands[0], owner, command, report);
}

}  // namespace

ARC_PARSED_COMMAND_EXPORT(Unarj, SecretSwitches, ArcCommandSyntax::CommandLetter, nullptr, RunCommand)

ARC_VERSION_EXPORT(Unarj, UnarjVersion)
ARC_ARCHIVE_EXPORTS(Unarj, UnarjCheck, MakeListing)

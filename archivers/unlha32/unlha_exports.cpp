// The exports of unlha32.dll (prefix Unlha), each traced when ARCHIVER_TRACE
// names a file; the kit's export functions do the tracing and stop exceptions.
#include <windows.h>

#include "archivers/common/exports.h"
#include "archivers/unlha32/unlha_commands.h"

namespace {

// Version 1.00, given as 100.
constexpr WORD UnlhaVersion = 100;

ArcListing* MakeListing(HWND, const char* archivePath) { return UnlhaMakeListing(archivePath); }

const ArcCommandRow Commands[] = {
    {"t", UnlhaTest, nullptr, nullptr},
    {"ex", UnlhaExtract, nullptr, "解凍しています"},
    {"lv", UnlhaList, nullptr, nullptr},
    {"a", UnlhaAdd, nullptr, "圧縮しています"},
    {"d", UnlhaDelete, nullptr, nullptr},
    {"s", UnlhaMakeSfx, nullptr, nullptr},
};

int RunCommand(HWND owner, const ArcCommand& command, ArcReport* report) {
    return ArcRunCommandTable(Commands, sizeof Commands / sizeof Commands[0], owner, command, report);
}

}  // namespace

ARC_PARSED_COMMAND_EXPORT(Unlha, nullptr, ArcCommandSyntax::CommandLetter, nullptr, RunCommand)

ARC_VERSION_EXPORT(Unlha, UnlhaVersion)
ARC_ARCHIVE_EXPORTS(Unlha, UnlhaCheck, MakeListing)

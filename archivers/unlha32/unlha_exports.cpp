// The exports of unlha32.dll (prefix Unlha), each traced when ARCHIVER_TRACE
// names a file; the kit's export functions do the tracing and stop exceptions.
#include <windows.h>

#include "archivers/common/exports.h"
#include "archivers/unlha32/unlha_commands.h"

namespace {

// Version 1.00, given as 100.
constexpr WORD UnlhaVersion = 100;

ArcListing* MakeListing(HWND, const char* archivePath) { return UnlhaMakeListing(archivePath); }

int Test(HWND, const ArcCommand& command, ArcReport* report) { return UnlhaTest(command, report); }
int Extract(HWND, const ArcCommand& command, ArcReport* report) { return UnlhaExtract(command, report); }
int List(HWND, const ArcCommand& command, ArcReport* report) { return UnlhaList(command, report); }
int Add(HWND, const ArcCommand& command, ArcReport* report) { return UnlhaAdd(command, report); }
int Delete(HWND, const ArcCommand& command, ArcReport* report) { return UnlhaDelete(command, report); }
int MakeSfx(HWND, const ArcCommand& command, ArcReport* report) { return UnlhaMakeSfx(command, report); }

const ArcCommandRow Commands[] = {
    {"t", Test, nullptr},       {"ex", Extract, "解凍しています"}, {"lv", List, nullptr},
    {"a", Add, "圧縮しています"}, {"d", Delete, nullptr},           {"s", MakeSfx, nullptr},
};

int RunCommand(HWND owner, const ArcCommand& command, ArcReport* report) {
    return ArcRunCommandTable(Commands, sizeof Commands / sizeof Commands[0], owner, command, report);
}

}  // namespace

extern "C" int WINAPI Unlha(HWND owner, LPCSTR commandLine, LPSTR output, DWORD outputSize) {
    return ArcExportParsedCommand("Unlha", owner, commandLine, output, outputSize, nullptr,
                                  ArcCommandSyntax::CommandLetter, nullptr, RunCommand);
}

ARC_VERSION_EXPORT(Unlha, UnlhaVersion)
ARC_ARCHIVE_EXPORTS(Unlha, UnlhaCheck, MakeListing)

// The exports of tar32.dll (prefix Tar), each traced when ARCHIVER_TRACE names
// a file; the kit's export functions do the tracing and stop exceptions.
#include <windows.h>

#include "archivers/common/exports.h"
#include "archivers/tar/tar_commands.h"

namespace {

// Version 1.00 in the Common Archiver API form (shown as "1.00").
constexpr WORD TarVersion = 100;

ArcListing* MakeListing(HWND, const char* archivePath) { return TarMakeListing(archivePath); }

}  // namespace

extern "C" int WINAPI Tar(HWND owner, LPCSTR commandLine, LPSTR output, DWORD outputSize) {
    return ArcExportCommand("Tar", owner, commandLine, output, outputSize, nullptr, TarRunCommand);
}

ARC_VERSION_EXPORT(Tar, TarVersion)
ARC_ARCHIVE_EXPORTS(Tar, TarCheck, MakeListing)

// The exports of unrar32.dll (prefix Unrar), each traced when ARCHIVER_TRACE
// names a file; the kit's export functions do the tracing and stop exceptions.
#include <windows.h>

#include "archivers/common/exports.h"
#include "archivers/rar/unrar_command.h"

namespace {

// Version 1.00 in the Common Archiver API form (shown as "1.00").
constexpr WORD UnrarVersion = 100;

// A password switch never reaches the trace with its value.
const char* const SecretSwitches[] = {"-p", nullptr};

}  // namespace

extern "C" int WINAPI Unrar(HWND owner, LPCSTR commandLine, LPSTR output, DWORD outputSize) {
    return ArcExportCommand("Unrar", owner, commandLine, output, outputSize, SecretSwitches, UnrarRunCommand);
}

ARC_VERSION_EXPORT(Unrar, UnrarVersion)
ARC_ARCHIVE_EXPORTS(Unrar, UnrarCheck, UnrarMakeListing)

// The exports of Zip32j.dll (prefix Zip), each traced when ARCHIVER_TRACE names
// a file; the kit's export functions do the tracing and stop exceptions.
// Passwords never reach the trace: they are asked in the dialog.
#include <windows.h>

#include "archivers/common/exports.h"
#include "archivers/common/progress_window.h"
#include "archivers/zip/zip_command.h"

namespace {

// Shown by callers as "1.00" (v / 100, a point, the two last digits).
constexpr WORD ZipLibraryVersion = 100;

const char* const SecretSwitches[] = {"-P", nullptr};

int RunCommand(HWND owner, const char* commandLine, char* output, DWORD outputSize) {
    ArcBeginProgress(owner, "圧縮しています");
    return ArcEndProgress(ZipRunCommand(owner, commandLine, output, outputSize), nullptr);
}

}  // namespace

extern "C" int WINAPI Zip(HWND owner, LPCSTR commandLine, LPSTR output, DWORD outputSize) {
    return ArcExportCommand("Zip", owner, commandLine, output, outputSize, SecretSwitches, RunCommand);
}

ARC_VERSION_EXPORT(Zip, ZipLibraryVersion)

// The exports of Zip32j.dll (prefix Zip), each traced when ARCHIVER_TRACE names
// a file. Passwords never reach the trace: they are asked in the dialog.
#include <windows.h>

#include "archivers/common/progress_window.h"
#include "archivers/common/trace.h"
#include "archivers/zip/zip_command.h"

namespace {

// Shown by callers as "1.00" (v / 100, a point, the two last digits).
constexpr WORD ZipLibraryVersion = 100;

const char* const SecretSwitches[] = {"-P", nullptr};

}  // namespace

extern "C" {

WORD WINAPI ZipGetVersion() {
    ArcTrace("ZipGetVersion", "%s", "");
    return ZipLibraryVersion;
}

int WINAPI Zip(HWND owner, LPCSTR commandLine, LPSTR output, DWORD outputSize) {
    ArcTraceCommand("Zip", owner, commandLine, outputSize, SecretSwitches);
    ArcBeginProgress(owner, "圧縮しています");
    return ArcEndProgress(RunZipCommand(owner, commandLine, output, outputSize), nullptr);
}

}  // extern "C"

#pragma once
#include <windows.h>

// The command function of unzip32.dll: test (-t) or extract (-x1 keeps the
// folders of the members, -j drops them) the members named by the list into
// the destination. Returns 0 or the first error's ArcResult code; the report
// goes into `output`.
int UnZipRunCommand(HWND owner, const char* commandLine, char* output, DWORD outputSize);

// Full check of CheckArchive: every member that needs no password decodes and
// matches its CRC. Basic check: the directory and every local header are sound.
bool UnZipCheck(const char* archivePath, int mode);

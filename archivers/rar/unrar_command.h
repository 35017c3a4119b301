#pragma once
#include <windows.h>

#include "archivers/common/find_handles.h"

// The command function Unrar: -t (test), -x (extract keeping folders), -e
// (extract into the destination itself), -u (replace existing files, which
// is always done), followed by the archive, the destination and the members.
int UnrarRunCommand(HWND owner, const char* commandLine, char* output, DWORD outputSize);

// UnrarCheckArchive: mode 1, the archive's headers are sound; mode 2, also
// every member decodes and matches its checksum. A check never asks for a
// password: encrypted members get their headers checked only.
bool UnrarCheck(const char* archivePath, int mode);

// The listing for UnrarOpenArchive (asks for the password of encrypted
// headers, owned by `owner`); null when the archive cannot be read.
ArcListing* UnrarMakeListing(HWND owner, const char* archivePath);

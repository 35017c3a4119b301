#pragma once
// The commands of unarj32j.dll's command function and its checks. Each writes
// its report lines into `report` and answers ArcOk or an ArcResult error.
#include <windows.h>

#include "archivers/arj/arj_archive.h"
#include "archivers/common/command_line.h"
#include "archivers/common/find_handles.h"
#include "archivers/common/report.h"

int UnarjTest(HWND owner, const ArcCommand& command, ArcReport* report);     // t
int UnarjExtract(HWND owner, const ArcCommand& command, ArcReport* report);  // e, x
int UnarjList(const ArcCommand& command, ArcReport* report);                 // l, v

// CheckArchive: mode 1 every header sound and every volume there; mode 2 also
// every member that is not garbled decoded and its CRC checked (a check never
// asks for a password).
bool UnarjCheck(const char* path, int mode);
// The listing for OpenArchive, or nullptr when the file is no ARJ archive.
ArcListing* UnarjMakeListing(const char* path);

// A member's name as callers see it: "/" separators, a folder entry ending in "/".
std::string UnarjDisplayName(const ArjMember& member);
// The same, and the real (Unicode) name that the member is written under.
std::string UnarjMemberName(const ArjMember& member, std::wstring* wide);

#pragma once
// The commands of unlha32.dll's command function and its checks. Each writes
// its report lines into `report` and answers ArcOk or an ArcResult error.
#include "archivers/common/command_line.h"
#include "archivers/common/find_handles.h"
#include "archivers/common/report.h"
#include "archivers/unlha32/lzh_archive.h"

int UnlhaTest(const ArcCommand& command, ArcReport* report);      // t
int UnlhaExtract(const ArcCommand& command, ArcReport* report);   // e, x
int UnlhaList(const ArcCommand& command, ArcReport* report);      // l, v
int UnlhaAdd(const ArcCommand& command, ArcReport* report);       // a
int UnlhaDelete(const ArcCommand& command, ArcReport* report);    // d
int UnlhaMakeSfx(const ArcCommand& command, ArcReport* report);   // s

// CheckArchive: mode 2 decodes every member and checks its CRC.
bool UnlhaCheck(const char* path, int mode);
// The listing for OpenArchive, or nullptr when the file is no LZH archive.
ArcListing* UnlhaMakeListing(const char* path);

// Opens the archive named by the command, reporting why when it cannot.
int UnlhaOpenForCommand(const ArcCommand& command, LzhArchive* archive, ArcReport* report);
// A member's name as callers see it: "/" separators, a folder entry ending in "/".
std::string UnlhaDisplayName(const LzhMemberHeader& member);
// The same listing form, and the member's real name in *wide.
std::string UnlhaMemberName(const LzhMemberHeader& member, std::wstring* wide);

#pragma once
// The commands of cab32.dll's command function and its checks. Each writes its
// report lines into `report` and answers ArcOk or an ArcResult error.
//   -t "<archive>" [members]                         test
//   -x [-j] "<archive>" "<folder>\" [members]        extract (-j: without folders)
//   -l "<archive>"                                   list
//   -a [-r] -mz|-ml[:NN]|-ms [-v:KB] "<archive>" members   create
//   -f "<archive>" "<folder>\"                       self-extracting program
#include "archivers/cab/cab_archive.h"
#include "archivers/common/command_line.h"
#include "archivers/common/find_handles.h"
#include "archivers/common/report.h"

int CabTestCommand(const ArcCommand& command, ArcReport* report);
int CabExtractCommand(const ArcCommand& command, ArcReport* report);
int CabListCommand(const ArcCommand& command, ArcReport* report);
int CabAddCommand(const ArcCommand& command, ArcReport* report);
int CabMakeSfxCommand(const ArcCommand& command, ArcReport* report);

// CheckArchive: mode 1 every record sound, mode 2 also every block decoded
// and its checksum right.
bool CabCheck(const char* path, int mode);
// The listing for OpenArchive, or nullptr when the file is no cabinet.
ArcListing* CabMakeListing(const char* path);

// Opens the archive named by the command, reporting why when it cannot.
int CabOpenForCommand(const ArcCommand& command, CabArchive* archive, ArcReport* report);
// The method text shown for a folder: "MSZIP", "LZX:21", "STORED"...
std::string CabMethodText(uint16_t compressionType);

#pragma once
// What the exports of tar32.dll do: the check, the listing behind OpenArchive,
// and the commands of the command function.
#include <windows.h>

#include "archivers/common/command_line.h"
#include "archivers/common/find_handles.h"
#include "archivers/common/report.h"
#include "archivers/tar/tar_reader.h"

// Listing stops here; no real archive comes near it, and the caller's entry
// table is far smaller.
constexpr size_t TarListingLimit = 262144;

// Mode 1: every header is sound (checksums, numbers, extended headers), the
// members' data lies within the archive. Mode 2: also every byte of every
// member is read and, for gzip, each member's CRC-32 and length are checked
// up to the end of the file. An archive without members counts when its end
// blocks are there.
bool TarCheck(const char* path, int mode);

// The members for FindFirst and FindNext; nullptr when the file is no tar
// archive this library reads. A damaged archive lists the members before the
// damage.
ArcListing* TarMakeListing(const char* path);

// The member as FindFirst reports it.
ArcListedMember TarListedMember(const TarEntry& entry, bool gzip);

struct TarExtractOptions {
    bool keepFolders = true;
    bool verbose = false;
};
// -x: extracts the members the list names into the command's destination.
int TarExtract(const ArcCommand& command, const TarExtractOptions& options, ArcReport* report);
// -t: one report line per member named by the list (with size and time when verbose).
int TarListContents(const ArcCommand& command, bool verbose, ArcReport* report);

struct TarCreateOptions {
    bool gzip = false;
    int level = 6;
    bool verbose = false;
};
// -c: a new archive of the files the list names (relative to the current
// folder, folders with everything below them). It is written beside the
// target and replaces it only when complete.
int TarCreate(const ArcCommand& command, const TarCreateOptions& options, ArcReport* report);

// The command function: parses the switches and runs one of the above.
int TarRunCommand(HWND owner, const char* commandLine, char* output, DWORD outputSize);

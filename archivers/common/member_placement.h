#pragma once
// Where an extracted member goes: its checked path below the destination,
// under its real name, with the report lines every reading command gives for
// a name without anything usable (a substitute name), a refused name (too
// long, nothing safe left) and a name that had to be changed. A name changed
// other than by dropping a leading separator notes ArcErrorUnsafeName.
#include <cstddef>
#include <string>

#include "archivers/common/report.h"
#include "archivers/common/wide_path.h"

// How the report lines read: the libraries' own style ("x: written as y
// (why).", every change reported) or Info-ZIP's ("warning: x: why", only
// hostile changes reported).
enum class ArcPlacementStyle { Plain, InfoZip };

struct ArcPlacement {
    const char* destination = nullptr;  // As the command gives it (see ArcMakeOutputPathW).
    bool keepFolders = true;
    ArcPlacementStyle style = ArcPlacementStyle::Plain;
    bool substituteIsUnsafe = false;    // A substitute name also notes ArcErrorUnsafeName.
    size_t unnamed = 0;                 // Substitute names given so far.
    unsigned fixes = 0;                 // The changes made to the last member's name.
};

// Makes the path. Ok; Empty for a folder entry that names the destination
// itself (nothing to do, nothing reported); or the refusal (TooLong, Unsafe),
// reported by ArcReportPlacement. A file whose name leaves nothing usable gets
// a substitute name, reported here.
ArcPathStatus ArcPlaceMemberPath(ArcPlacement* placement, const std::wstring& wideName, const std::string& name,
                                 bool isFolder, std::wstring* path, ArcReport* report, int* result);
// After ArcPlaceMemberPath: reports a refusal (false) or the changes made to
// the name (true: the member is written at `path`).
bool ArcReportPlacement(ArcPlacement* placement, ArcPathStatus status, const std::string& name,
                        const std::wstring& path, ArcReport* report, int* result);
// Both steps: true when the member is to be written at *path.
bool ArcPlaceMember(ArcPlacement* placement, const std::wstring& wideName, const std::string& name, bool isFolder,
                    std::wstring* path, ArcReport* report, int* result);

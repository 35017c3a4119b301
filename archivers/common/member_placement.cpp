#include "archivers/common/member_placement.h"

#include "archivers/common/archiver_api.h"
#include "archivers/common/command_result.h"

ArcPathStatus ArcPlaceMemberPath(ArcPlacement* placement, const std::wstring& wideName, const std::string& name,
                                 bool isFolder, std::wstring* path, ArcReport* report, int* result) {
    placement->fixes = 0;
    ArcPathStatus status =
        ArcMakeOutputPathW(placement->destination, wideName, placement->keepFolders, path, &placement->fixes);
    if (status != ArcPathStatus::Empty || isFolder) return status;
    std::wstring substitute = ArcSubstituteName(++placement->unnamed);
    status = ArcMakeOutputPathW(placement->destination, substitute, false, path, &placement->fixes);
    if (placement->style == ArcPlacementStyle::Plain)
        ArcReportLine(report, "\"%s\" has no usable name: extracted as %s.", name.c_str(),
                      ArcReportName(substitute).c_str());
    else
        ArcReportLine(report, "warning: \"%s\" has no usable name: extracted as %s", name.c_str(),
                      ArcReportName(substitute).c_str());
    if (placement->substituteIsUnsafe) ArcNoteError(result, ArcErrorUnsafeName);
    return status;
}

bool ArcReportPlacement(ArcPlacement* placement, ArcPathStatus status, const std::string& name,
                        const std::wstring& path, ArcReport* report, int* result) {
    bool plain = placement->style == ArcPlacementStyle::Plain;
    if (status != ArcPathStatus::Ok) {
        bool tooLong = status == ArcPathStatus::TooLong;
        if (plain)
            ArcReportLine(report, "%s: %s, skipped.", name.c_str(),
                          tooLong ? "the output path would be too long" : "the name leaves no safe path");
        else
            ArcReportLine(report, "skipped: %s (%s)", name.c_str(), tooLong ? "name too long" : "no usable name");
        ArcNoteError(result, tooLong ? ArcErrorNameTooLong : ArcErrorUnsafeName);
        return false;
    }
    unsigned fixes = placement->fixes;
    if (plain && fixes != 0)
        ArcReportLine(report, "%s: written as %s (%s).", name.c_str(), ArcReportName(path).c_str(),
                      ArcDescribeFixes(fixes).c_str());
    else if (!plain && (fixes & ArcHostileNameFixes))
        ArcReportLine(report, "warning: %s: %s", name.c_str(), ArcDescribeFixes(fixes).c_str());
    if (fixes & ArcHostileNameFixes) ArcNoteError(result, ArcErrorUnsafeName);
    return true;
}

bool ArcPlaceMember(ArcPlacement* placement, const std::wstring& wideName, const std::string& name, bool isFolder,
                    std::wstring* path, ArcReport* report, int* result) {
    ArcPathStatus status = ArcPlaceMemberPath(placement, wideName, name, isFolder, path, report, result);
    if (status == ArcPathStatus::Empty) return false;
    return ArcReportPlacement(placement, status, name, *path, report, result);
}

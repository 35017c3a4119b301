#include "archivers/common/command_result.h"

#include "archivers/common/archiver_api.h"
#include "archivers/common/safe_path.h"

void ArcNoteError(int* result, int error) {
    if (*result == ArcOk) *result = error;
}

void ArcReportUnmatched(const ArcMemberSelection& selection, ArcReport* report, int* result) {
    for (size_t i = 0; i < selection.used.size(); ++i) {
        if (!selection.used[i]) {
            ArcReportLine(report, "%s: no such member", selection.command->members[i].c_str());
            ArcNoteError(result, ArcErrorNoMatch);
        }
    }
}

void ArcReportDamage(const std::string& damage, ArcReport* report, int* result) {
    if (damage.empty()) return;
    ArcReportLine(report, "The archive is damaged: %s.", damage.c_str());
    ArcNoteError(result, ArcErrorHeaderBroken);
}

bool ArcDiscardBytes(void*, const uint8_t*, size_t) { return true; }

bool ArcWriteToOutput(void* context, const uint8_t* data, size_t size) {
    return ArcWriteOutputFile(static_cast<ArcOutputFile*>(context), data, size);
}

void ArcEndTest(const ArcMemberSelection* selection, const std::string& damage, size_t tested, size_t failed,
                ArcReport* report, int* result) {
    if (selection) ArcReportUnmatched(*selection, report, result);
    ArcReportDamage(damage, report, result);
    if (*result == ArcOk) ArcReportLine(report, "%u members tested, no errors.", static_cast<unsigned>(tested));
    else ArcReportLine(report, "%u members tested, %u with errors.", static_cast<unsigned>(tested),
                       static_cast<unsigned>(failed));
}

void ArcEndExtraction(ArcFolderTimes* folderTimes, const ArcMemberSelection* selection, const std::string& damage,
                      size_t extracted, ArcReport* report, int* result) {
    if (folderTimes && ArcRestoreFolderTimes(folderTimes) > 0)
        ArcReportLine(report, "The time of some folders could not be set.");
    if (selection) ArcReportUnmatched(*selection, report, result);
    ArcReportDamage(damage, report, result);
    ArcReportLine(report, "%u files extracted.", static_cast<unsigned>(extracted));
}

void ArcEndListing(const ArcMemberSelection& selection, const std::string& damage, ArcReport* report, int* result) {
    ArcReportUnmatched(selection, report, result);
    ArcReportDamage(damage, report, result);
}

bool ArcMakeDestination(const ArcCommand& command, char* destination, size_t capacity, ArcReport* report) {
    if (ArcFullFolderPath(command.destination.c_str(), destination, capacity) && ArcCreateFoldersFor(destination))
        return true;
    ArcReportLine(report, "%s: the destination folder cannot be created.", command.destination.c_str());
    return false;
}

bool ArcMakeMemberFolder(const std::wstring& path, const std::string& name, const FILETIME* modified,
                         ArcFolderTimes* folderTimes, ArcReport* report, int* result) {
    if (!ArcCreateFoldersForW(path + L"\\")) {
        ArcReportLine(report, "%s: the folder cannot be created.", name.c_str());
        ArcNoteError(result, ArcErrorFileCreate);
        return false;
    }
    if (modified) ArcRememberFolderTime(folderTimes, path, *modified);
    return true;
}

bool ArcCreateMemberFile(const std::wstring& path, const std::string& name, ArcOutputFile* output, ArcReport* report,
                         int* result) {
    if (ArcCreateFoldersForW(path) && ArcCreateOutputFileW(path, output)) return true;
    ArcReportLine(report, "%s: the file cannot be created.", name.c_str());
    ArcNoteError(result, ArcErrorFileCreate);
    return false;
}

bool ArcCommitMemberFile(ArcOutputFile* output, const FILETIME* modified, DWORD attributes, const std::string& name,
                         ArcReport* report, int* result) {
    if (ArcCommitOutputFile(output, modified, attributes)) return true;
    ArcReportLine(report, "%s: the file cannot be written.", name.c_str());
    ArcNoteError(result, ArcErrorFileWrite);
    return false;
}

int ArcDecodeError(ArcDecodeStatus status) {
    switch (status) {
        case ArcDecodeStatus::Ok: return ArcOk;
        case ArcDecodeStatus::UnknownMethod: return ArcErrorMethod;
        case ArcDecodeStatus::ReadError:
        case ArcDecodeStatus::CorruptData: return ArcErrorDataBroken;
        case ArcDecodeStatus::CrcMismatch: return ArcErrorCrc;
        case ArcDecodeStatus::WriteError: return ArcErrorFileWrite;
    }
    return ArcErrorDataBroken;
}

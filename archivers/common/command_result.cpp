#include "archivers/common/command_result.h"

#include "archivers/common/archiver_api.h"
#include "archivers/common/output_file.h"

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

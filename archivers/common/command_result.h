#pragma once
// What the reading commands of every library report the same way: the first
// error of a command that goes on after it, list names that matched nothing,
// a damaged archive, and the two places a decoder's output goes (nowhere for
// a test, the member's output file for an extraction).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archivers/common/decode_status.h"
#include "archivers/common/member_match.h"
#include "archivers/common/output_file.h"
#include "archivers/common/report.h"
#include "archivers/common/wide_path.h"

// Keeps the first error of an operation that goes on after it.
void ArcNoteError(int* result, int error);

// "<name>: no such member" for each list name that matched nothing (ArcErrorNoMatch).
void ArcReportUnmatched(const ArcMemberSelection& selection, ArcReport* report, int* result);

// "The archive is damaged: <damage>." (ArcErrorHeaderBroken); nothing when `damage` is empty.
void ArcReportDamage(const std::string& damage, ArcReport* report, int* result);

// The last lines of a command's report. `selection` may be null when the
// command reported its unmatched names already; `folderTimes` may be null.
// Test: "<n> members tested, no errors." or "..., <m> with errors.".
void ArcEndTest(const ArcMemberSelection* selection, const std::string& damage, size_t tested, size_t failed,
                ArcReport* report, int* result);
// Extraction: the folders' times set, then "<n> files extracted.".
void ArcEndExtraction(ArcFolderTimes* folderTimes, const ArcMemberSelection* selection, const std::string& damage,
                      size_t extracted, ArcReport* report, int* result);
void ArcEndListing(const ArcMemberSelection& selection, const std::string& damage, ArcReport* report, int* result);

// The list command: `writeLine(member, name)` for each member the command
// selects by its reported name `nameOf(member)`, then the last lines.
template <typename Member, typename NameOf, typename WriteLine>
void ArcListSelected(const std::vector<Member>& members, const ArcCommand& command, NameOf nameOf,
                     WriteLine writeLine, const std::string& damage, ArcReport* report, int* result) {
    ArcMemberSelection selection;
    ArcBeginSelection(&selection, command);
    for (const Member& member : members) {
        std::string name = nameOf(member);
        if (ArcSelectMember(&selection, name.c_str())) writeLine(member, name);
    }
    ArcEndListing(selection, damage, report, result);
}

// The destination folder of an extraction as a full path (created when
// missing) into `destination`; false, reported, when it cannot be made.
bool ArcMakeDestination(const ArcCommand& command, char* destination, size_t capacity, ArcReport* report);

// The steps of writing one member, each with its report line on failure.
// The folder of a folder member (its time, when given, set at the end).
bool ArcMakeMemberFolder(const std::wstring& path, const std::string& name, const FILETIME* modified,
                         ArcFolderTimes* folderTimes, ArcReport* report, int* result);
// The folders above a member's file and its temporary output file.
bool ArcCreateMemberFile(const std::wstring& path, const std::string& name, ArcOutputFile* output, ArcReport* report,
                         int* result);
// The completely decoded file put in place under its name.
bool ArcCommitMemberFile(ArcOutputFile* output, const FILETIME* modified, DWORD attributes, const std::string& name,
                         ArcReport* report, int* result);

// The result code of a member whose decoding ended with `status`.
int ArcDecodeError(ArcDecodeStatus status);

// Decoder outputs: ArcDiscardBytes drops the bytes; ArcWriteToOutput writes
// them to the ArcOutputFile given as `context`.
bool ArcDiscardBytes(void* context, const uint8_t* data, size_t size);
bool ArcWriteToOutput(void* context, const uint8_t* data, size_t size);

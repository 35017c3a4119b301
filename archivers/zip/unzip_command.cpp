#include "archivers/zip/unzip_command.h"

#include <cstring>
#include <string>

#include "archivers/common/command_result.h"
#include "archivers/common/member_placement.h"
#include "archivers/common/archiver_api.h"
#include "archivers/common/command_line.h"
#include "archivers/common/dos_time.h"
#include "archivers/common/listing_cache.h"
#include "archivers/common/member_match.h"
#include "archivers/common/output_file.h"
#include "archivers/common/progress_window.h"
#include "archivers/common/report.h"
#include "archivers/common/safe_path.h"
#include "archivers/common/wide_path.h"
#include "archivers/zip/zip_crypto.h"
#include "archivers/zip/zip_listing.h"
#include "archivers/zip/zip_member_reader.h"
#include "archivers/zip/zip_password_dialog.h"

namespace {

// How many wrong passwords one command accepts for its archive; after that the
// remaining encrypted members fail without asking again.
constexpr int PasswordAttempts = 3;

// Passwords tried in one command: every wrong one counts, whether the check
// (byte or verifier) or the CRC caught it. A cancelled prompt ends the command.
struct PasswordTries {
    int failures = 0;
    bool cancelled = false;
    bool Exhausted() const { return cancelled || failures >= PasswordAttempts; }
};

// One run of the command: the open archive, the report and the password the
// user gave (kept for the following encrypted members, wiped at the end).
struct UnZipRun {
    HWND owner = nullptr;
    ArcFile file;
    ZipDirectory directory;
    ArcReport report;
    char password[ZipPasswordCapacity] = {};
    bool havePassword = false;
    PasswordTries tries;
    int result = ArcOk;
    ArcPlacement placement{nullptr, true, ArcPlacementStyle::InfoZip};
    ArcFolderTimes folderTimes;    // Set once every member is written.
};

void NoteError(UnZipRun* run, int code) { ArcNoteError(&run->result, code); }

int StatusCode(ZipStatus status) {
    switch (status) {
    case ZipStatus::Ok: return ArcOk;
    case ZipStatus::CannotOpen: return ArcErrorArchiveOpen;
    case ZipStatus::NotZip: return ArcErrorNotArchive;
    case ZipStatus::Damaged: return ArcErrorHeaderBroken;
    case ZipStatus::Unsupported: return ArcErrorNotSupported;
    }
    return ArcErrorHeaderBroken;
}

int MemberCode(MemberResult result) {
    switch (result) {
    case MemberResult::Ok: return ArcOk;
    case MemberResult::Damaged: return ArcErrorDataBroken;
    case MemberResult::WrongPassword: return ArcErrorPassword;
    case MemberResult::UnsupportedMethod: return ArcErrorMethod;
    case MemberResult::ReadFailed: return ArcErrorArchiveOpen;
    case MemberResult::WriteFailed: return ArcErrorFileWrite;
    }
    return ArcErrorDataBroken;
}

// Makes sure a password is at hand that passes the member's check byte, asking
// the user (again) as needed. False when the user cancels or keeps failing.
bool PasswordFor(UnZipRun* run, const ZipMember& member, uint64_t dataStart) {
    PasswordTries* tries = &run->tries;
    while (!tries->Exhausted()) {
        if (!run->havePassword) {
            if (!AskZipPassword(run->owner, ZipPasswordPurpose::Decrypt, member.name.c_str(), run->password,
                                sizeof run->password)) {
                tries->cancelled = true;
                return false;
            }
            run->havePassword = true;
        }
        if (PasswordMatches(&run->file, dataStart, member, run->password)) return true;
        WipeSecret(run->password, sizeof run->password);
        run->havePassword = false;
        ++tries->failures;
    }
    return false;
}

// Reads one member into `sink`, handling its password. A result of
// WrongPassword with tries not exhausted means: discard the output and call
// again (the user is asked anew). Final failures are reported.
MemberResult ReadMember(UnZipRun* run, const ZipMember& member, MemberSink sink, void* context) {
    PasswordTries* tries = &run->tries;
    std::string detail;
    uint64_t dataStart = 0;
    if (LocateMemberData(&run->file, run->directory, member, &dataStart, &detail) != ZipStatus::Ok) {
        ArcReportLine(&run->report, "error: %s: %s", member.name.c_str(), detail.c_str());
        return MemberResult::Damaged;
    }
    if (!MemberMethodSupported(member, &detail)) {
        ArcReportLine(&run->report, "error: %s: %s", member.name.c_str(), detail.c_str());
        return MemberResult::UnsupportedMethod;
    }
    if (member.IsEncrypted() && !PasswordFor(run, member, dataStart)) {
        ArcReportLine(&run->report, "error: %s: %s", member.name.c_str(),
                      tries->cancelled ? "skipped, no password given" : "wrong password");
        return MemberResult::WrongPassword;
    }
    MemberResult result = ReadMemberData(&run->file, dataStart, member, member.IsEncrypted() ? run->password : nullptr,
                                         sink, context, &detail);
    bool retryable = result == MemberResult::WrongPassword ||
                     (result == MemberResult::Damaged && UsesTraditionalEncryption(member));
    if (member.IsEncrypted() && retryable) {
        // The check passed (1 wrong password in 256 gets through the traditional
        // check byte) but the data did not decode: most likely the password was
        // wrong after all. An AES member whose verifier passed but whose
        // authentication failed is damaged, and reported as such.
        WipeSecret(run->password, sizeof run->password);
        run->havePassword = false;
        ++tries->failures;
        if (!tries->Exhausted()) return MemberResult::WrongPassword;
        detail = "wrong password (or damaged data)";
        result = MemberResult::WrongPassword;
    }
    if (result != MemberResult::Ok) ArcReportLine(&run->report, "error: %s: %s", member.name.c_str(), detail.c_str());
    return result;
}

bool RetryWithNewPassword(const UnZipRun* run, MemberResult result) {
    return result == MemberResult::WrongPassword && !run->tries.Exhausted();
}

// Members that are not plain files or folders are never made into links.
bool RefuseSpecialMember(UnZipRun* run, const ZipMember& member) {
    if (member.IsSymbolicLink()) {
        ArcReportLine(&run->report, "skipped: %s (symbolic link)", member.name.c_str());
        NoteError(run, ArcErrorSkippedMember);
        return true;
    }
    return false;
}

void TestMember(UnZipRun* run, const ZipMember& member) {
    if (member.IsFolder()) return;
    MemberResult result;
    do {
        result = ReadMember(run, member, ArcDiscardBytes, nullptr);
    } while (RetryWithNewPassword(run, result));
    if (result == MemberResult::Ok) ArcReportLine(&run->report, "testing: %-40s OK", member.name.c_str());
    else NoteError(run, MemberCode(result));
}

void ExtractMember(UnZipRun* run, const ZipMember& member, const char* destination, bool keepFolders) {
    if (RefuseSpecialMember(run, member)) return;
    bool folder = member.IsFolder();
    if (folder && !keepFolders) return;
    // The member is written under its real name through the wide calls, so
    // that a name the ANSI code page cannot spell is still extracted.
    std::wstring path;
    run->placement.destination = destination;
    run->placement.keepFolders = keepFolders;
    if (!ArcPlaceMember(&run->placement, member.wideName, member.name, folder, &path, &run->report, &run->result))
        return;
    FILETIME modified;
    bool haveTime = ArcDosToFileTime(member.dosDate, member.dosTime, &modified);
    if (folder) {
        if (!ArcCreateFoldersForW(path + L"\\")) {
            ArcReportLine(&run->report, "error: %s: folder cannot be created", member.name.c_str());
            NoteError(run, ArcErrorFileCreate);
        } else {
            if (haveTime) ArcRememberFolderTime(&run->folderTimes, path, modified);
            ArcReportLine(&run->report, "   creating: %s", member.name.c_str());
        }
        return;
    }
    ArcOutputFile output;
    MemberResult result;
    do {
        if (!ArcCreateFoldersForW(path) || !ArcCreateOutputFileW(path, &output)) {
            ArcReportLine(&run->report, "error: %s: file cannot be created", member.name.c_str());
            NoteError(run, ArcErrorFileCreate);
            return;
        }
        // Whatever fails is thrown away: only a verified member reaches its name.
        result = ReadMember(run, member, ArcWriteToOutput, &output);
        if (result != MemberResult::Ok) ArcDiscardOutputFile(&output);
    } while (RetryWithNewPassword(run, result));
    if (result != MemberResult::Ok) {
        NoteError(run, MemberCode(result));
        return;
    }
    if (!ArcCommitOutputFile(&output, haveTime ? &modified : nullptr, MemberAttributes(member))) {
        ArcReportLine(&run->report, "error: %s: file cannot be written", member.name.c_str());
        NoteError(run, ArcErrorFileWrite);
        return;
    }
    ArcReportLine(&run->report, "%s: %s", CompressionMethodOf(member) == MethodStored ? " extracting" : "  inflating",
                  member.name.c_str());
}

}  // namespace

int UnZipRunCommand(HWND owner, const char* commandLine, char* output, DWORD outputSize) {
    UnZipRun run;
    run.owner = owner;
    ArcCommand command;
    if (!ArcBeginCommand(commandLine, ArcCommandSyntax::SwitchesOnly, "error: ", output, outputSize, &run.report,
                         &command))
        return ArcErrorCommand;
    std::string error;
    bool test = false, keepFolders = true;
    for (const std::string& value : command.switches) {
        if (_stricmp(value.c_str(), "-t") == 0) test = true;
        else if (_stricmp(value.c_str(), "-x1") == 0) keepFolders = true;
        else if (_stricmp(value.c_str(), "-j") == 0) keepFolders = false;
        else if (_stricmp(value.c_str(), "-o") == 0) continue;  // Existing files are always replaced.
        else {
            ArcReportLine(&run.report, "error: unknown switch %s", value.c_str());
            return ArcErrorCommand;
        }
    }
    if (!test) ArcTakeDestinationFolder(&command);

    if (!ArcOpenForReading(&run.file, command.archive.c_str(), ArcOpenSequential)) {
        ArcReportLine(&run.report, "error: cannot open %s", command.archive.c_str());
        return ArcErrorArchiveOpen;
    }
    ZipStatus status = ReadZipDirectory(&run.file, &run.directory, &error);
    if (status != ZipStatus::Ok) {
        ArcReportLine(&run.report, "error: %s: %s", command.archive.c_str(), error.c_str());
        ArcCloseFile(&run.file);
        return StatusCode(status);
    }
    ArcReportLine(&run.report, "Archive: %s", command.archive.c_str());
    ArcMemberSelection selection;
    ArcBeginSelection(&selection, command);
    bool anySelected = false;
    ArcSetProgressTotal(run.directory.members.size());
    for (const ZipMember& member : run.directory.members) {
        if (!ArcSelectMember(&selection, member.name.c_str())) continue;
        anySelected = true;
        if (!ArcProgressStep(member.name.c_str())) break;
        if (test) TestMember(&run, member);
        else ExtractMember(&run, member, command.destination.c_str(), keepFolders);
        if (run.tries.cancelled) {
            // One Cancel ends the command: the members after this one stay untouched.
            ArcReportLine(&run.report, "cancelled: no password given, the remaining members were not %s",
                          test ? "tested" : "extracted");
            break;
        }
    }
    if (ArcRestoreFolderTimes(&run.folderTimes) > 0)
        ArcReportLine(&run.report, "warning: the time of some folders could not be set");
    for (size_t i = 0; i < selection.used.size() && !run.tries.cancelled; ++i)
        if (!selection.used[i]) {
            ArcReportLine(&run.report, "caution: no member matched %s", command.members[i].c_str());
            NoteError(&run, ArcErrorNoMatch);
        }
    if (!anySelected && run.directory.members.empty() && command.members.empty())
        ArcReportLine(&run.report, "the archive is empty");
    if (test && run.result == ArcOk) ArcReportLine(&run.report, "No errors detected in %s", command.archive.c_str());
    ArcReportIfStopped(&run.report);
    WipeSecret(run.password, sizeof run.password);
    ArcCloseFile(&run.file);
    return run.result;
}

bool UnZipCheck(const char* archivePath, int mode) {
    if (!archivePath) return false;
    ArcFileKey key;
    bool keyed = ArcFileKeyOf(archivePath, &key);
    ArcFileVerdicts known = keyed ? ArcRecallVerdicts(key) : ArcFileVerdicts();
    if (mode != ArcCheckFull && known.basic >= 0) return known.basic == 1;
    ArcFile file;
    if (!ArcOpenForReading(&file, archivePath, ArcOpenSequential)) return false;
    ZipDirectory directory;
    std::string detail;
    bool ok = ReadZipDirectory(&file, &directory, &detail) == ZipStatus::Ok;
    const bool directoryRead = ok;
    // The basic check reads only the local headers: many to a read.
    ZipHeaderWindow window;
    ZipHeaderWindow* headers = mode == ArcCheckFull ? nullptr : &window;
    for (size_t i = 0; ok && i < directory.members.size(); ++i) {
        const ZipMember& member = directory.members[i];
        uint64_t dataStart = 0;
        ok = LocateMemberData(&file, directory, member, &dataStart, &detail, headers, i) == ZipStatus::Ok;
        // Encrypted members cannot be decoded without asking for a password, which
        // a check never does: their headers are checked only.
        if (ok && mode == ArcCheckFull && !member.IsEncrypted() && !member.IsFolder())
            ok = ReadMemberData(&file, dataStart, member, nullptr, ArcDiscardBytes, nullptr, &detail) == MemberResult::Ok;
    }
    ArcCloseFile(&file);
    // The listing that follows a basic check (an opening) is made from the
    // directory it read.
    if (keyed && mode != ArcCheckFull) {
        ArcFileVerdicts verdicts;
        verdicts.basic = ok ? 1 : 0;
        ArcRememberFile(key, verdicts, directoryRead ? ZipListingOf(directory) : nullptr);
    }
    return ok;
}

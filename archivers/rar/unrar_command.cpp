#include "archivers/rar/unrar_command.h"

#include <cstring>
#include <string>
#include <vector>

#include "archivers/common/command_result.h"
#include "archivers/common/member_placement.h"
#include "archivers/common/archiver_api.h"
#include "archivers/common/command_line.h"
#include "archivers/common/member_match.h"
#include "archivers/common/output_file.h"
#include "archivers/common/progress_window.h"
#include "archivers/common/report.h"
#include "archivers/common/kit_text.h"
#include "archivers/common/safe_path.h"
#include "archivers/common/wide_path.h"
#include "archivers/rar/rar_listing.h"
#include "archivers/rar/rar_member_reader.h"
#include "archivers/rar/rar_remembered_password.h"
#include "archivers/rar/rar_volume_set.h"

namespace {

// One run of the command: the open set, the report, the password given.
struct UnrarRun {
    RarOpenSet set;
    rar::RarPassword password;
    RarPasswordPrompt prompt;
    rar::RarDecoders* decoders = nullptr;
    ArcReport report;
    std::string archiveName;
    int result = ArcOk;
    bool stop = false;  // The user cancelled the password: nothing more is done.
    // Files this run wrote, by member name: hard links to them become copies.
    std::vector<std::pair<std::string, std::wstring>> written;
    ArcPlacement placement{nullptr, true, ArcPlacementStyle::InfoZip};
    ArcFolderTimes folderTimes;  // Set once every member is written.
};

void NoteError(UnrarRun* run, int code) { ArcNoteError(&run->result, code); }

int OpenCode(RarOpenResult result) {
    switch (result) {
    case RarOpenResult::ok: return ArcOk;
    case RarOpenResult::cannot_open: return ArcErrorArchiveOpen;
    case RarOpenResult::not_rar: return ArcErrorNotArchive;
    case RarOpenResult::damaged: return ArcErrorHeaderBroken;
    case RarOpenResult::password_cancelled:
    case RarOpenResult::wrong_password: return ArcErrorPassword;
    case RarOpenResult::unsupported: return ArcErrorNotSupported;
    }
    return ArcErrorHeaderBroken;
}

int MemberCode(rar::MemberResult result) {
    switch (result) {
    case rar::MemberResult::ok: return ArcOk;
    case rar::MemberResult::bad_checksum: return ArcErrorCrc;
    case rar::MemberResult::damaged:
    case rar::MemberResult::missing_volume: return ArcErrorDataBroken;
    case rar::MemberResult::need_password:
    case rar::MemberResult::wrong_password: return ArcErrorPassword;
    case rar::MemberResult::unsupported: return ArcErrorMethod;
    case rar::MemberResult::out_of_memory: return ArcErrorOutOfMemory;
    case rar::MemberResult::stopped: return ArcErrorFileWrite;
    case rar::MemberResult::read_failed: return ArcErrorArchiveOpen;
    }
    return ArcErrorDataBroken;
}

// A wrong password shows as a checksum error when the archive carries no
// check value (RAR 4, and RAR 5 written without one).
bool MayBeWrongPassword(const rar::RarMember& member, rar::MemberResult result) {
    if (!member.encryption.encrypted) return false;
    if (result == rar::MemberResult::wrong_password) return true;
    bool checked = member.encryption.scheme == 5 && member.encryption.hasCheck;
    return !checked && (result == rar::MemberResult::bad_checksum || result == rar::MemberResult::damaged);
}

// What to do after one attempt at a member: use the result, or try again
// with a new password (the caller throws the attempt's output away).
enum class Next { done, again };

Next AfterAttempt(UnrarRun* run, const rar::RarMember& member, const std::string& name, rar::MemberResult* result,
                  bool solidContinuation) {
    if (*result == rar::MemberResult::need_password ||
        (MayBeWrongPassword(member, *result) && !solidContinuation)) {
        if (*result != rar::MemberResult::need_password) ++run->prompt.wrongTries;
        if (AskRarPassword(&run->prompt, run->archiveName.c_str(), &run->password)) return Next::again;
        if (run->prompt.cancelled) {
            run->stop = true;
            ArcReportLine(&run->report, "error: %s: no password given; stopped", name.c_str());
        } else {
            ArcReportLine(&run->report, "error: %s: wrong password", name.c_str());
        }
        *result = rar::MemberResult::wrong_password;
        return Next::done;
    }
    return Next::done;
}

rar::MemberResult ReadOnce(UnrarRun* run, const rar::RarMember& member, rar::ByteSink sink, std::string* detail) {
    detail->clear();
    return rar::RarReadMember(run->set.sources, member, run->set.archive.solid, &run->password, run->set.keys,
                              run->decoders, sink, detail);
}

void ReportFailure(UnrarRun* run, const std::string& name, rar::MemberResult result, const std::string& detail) {
    if (result == rar::MemberResult::wrong_password) return;  // Already reported.
    ArcReportLine(&run->report, "error: %s: %s", name.c_str(), detail.empty() ? "cannot be read" : detail.c_str());
}

// Decodes a member nobody asked for, so that the solid stream stays whole.
void PassOver(UnrarRun* run, const rar::RarMember& member, const std::string& name) {
    std::string detail;
    rar::MemberResult result;
    do {
        result = ReadOnce(run, member, rar::ByteSink{nullptr, ArcDiscardBytes}, &detail);
    } while (AfterAttempt(run, member, name, &result, member.solid) == Next::again);
    if (result != rar::MemberResult::ok && result != rar::MemberResult::bad_checksum) {
        ReportFailure(run, name, result, detail);
        NoteError(run, MemberCode(result));
    }
}

void TestMember(UnrarRun* run, const rar::RarMember& member, const RarShownName& name) {
    if (member.folder) return;
    if (RarIsLink(member)) {
        if (rar::RarMemberFeedsSolidStream(member, run->set.archive.solid)) PassOver(run, member, name.text);
        ArcReportLine(&run->report, "testing: %-40s link, not followed", name.text.c_str());
        return;
    }
    std::string detail;
    rar::MemberResult result;
    do {
        result = ReadOnce(run, member, rar::ByteSink{nullptr, ArcDiscardBytes}, &detail);
    } while (AfterAttempt(run, member, name.text, &result, member.solid && run->set.archive.solid) == Next::again);
    if (result == rar::MemberResult::ok) {
        ArcReportLine(&run->report, "testing: %-40s OK", name.text.c_str());
        return;
    }
    ReportFailure(run, name.text, result, detail);
    NoteError(run, MemberCode(result));
}

// The file this run wrote for the member a hard link or file copy names.
const std::wstring* WrittenTarget(const UnrarRun* run, const rar::RarMember& member) {
    if (member.redirect != rar::RarRedirect::hard_link && member.redirect != rar::RarRedirect::file_copy) return nullptr;
    rar::RarMember target;
    target.storedName = member.redirectTarget;
    target.nameIsUtf8 = member.nameIsUtf8;
    std::string name = RarMemberName(target).text;
    for (const auto& entry : run->written)
        if (ArcSameName(entry.first.c_str(), name.c_str())) return &entry.second;
    return nullptr;
}

bool CopyFileInto(const std::wstring& source, ArcOutputFile* output) {
    HANDLE in = CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE) return false;
    std::vector<uint8_t> buffer(64 * 1024);
    bool ok = true;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(in, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
            ok = false;
            break;
        }
        if (got == 0) break;
        if (!ArcWriteOutputFile(output, buffer.data(), got)) {
            ok = false;
            break;
        }
    }
    CloseHandle(in);
    return ok;
}

void ExtractMember(UnrarRun* run, const rar::RarMember& member, const RarShownName& name, const char* destination,
                   bool keepFolders) {
    const bool feeds = rar::RarMemberFeedsSolidStream(member, run->set.archive.solid);
    const std::wstring* copyOf = WrittenTarget(run, member);
    if (RarIsLink(member) && !copyOf) {
        // Links are never made: a symbolic link or junction could point later
        // members outside the destination. Hard links to a file this run wrote
        // become copies of it.
        if (feeds) PassOver(run, member, name.text);
        ArcReportLine(&run->report, "skipped: %s (link)", name.text.c_str());
        NoteError(run, ArcErrorSkippedMember);
        return;
    }
    if (member.folder && !keepFolders) return;
    // The member is written under its real name through the wide calls, so
    // that a name the ANSI code page cannot spell is still extracted.
    std::wstring path;
    run->placement.destination = destination;
    run->placement.keepFolders = keepFolders;
    ArcPathStatus status =
        ArcPlaceMemberPath(&run->placement, name.wide, name.text, member.folder, &path, &run->report, &run->result);
    if (status == ArcPathStatus::Empty) return;  // The destination itself.
    // A member of a solid stream that is not written is still decoded, for the members after it.
    if (status != ArcPathStatus::Ok && feeds) PassOver(run, member, name.text);
    if (!ArcReportPlacement(&run->placement, status, name.text, path, &run->report, &run->result)) return;
    FILETIME modified;
    bool haveTime = RarMemberFileTime(member, &modified);
    if (member.folder) {
        if (!ArcCreateFoldersForW(path + L"\\")) {
            ArcReportLine(&run->report, "error: %s: folder cannot be created", name.text.c_str());
            NoteError(run, ArcErrorFileCreate);
        } else {
            if (haveTime) ArcRememberFolderTime(&run->folderTimes, path, modified);
            ArcReportLine(&run->report, "   creating: %s", name.text.c_str());
        }
        return;
    }
    ArcOutputFile output;
    std::string detail;
    rar::MemberResult result;
    Next next;
    if (copyOf) {
        if (feeds) PassOver(run, member, name.text);
        std::wstring source = *copyOf;
        if (!ArcCreateFoldersForW(path) || !ArcCreateOutputFileW(path, &output) || !CopyFileInto(source, &output)) {
            ArcDiscardOutputFile(&output);
            ArcReportLine(&run->report, "error: %s: file cannot be created", name.text.c_str());
            NoteError(run, ArcErrorFileCreate);
            return;
        }
        if (!ArcCommitOutputFile(&output, haveTime ? &modified : nullptr, RarMemberAttributes(member))) {
            ArcReportLine(&run->report, "error: %s: file cannot be written", name.text.c_str());
            NoteError(run, ArcErrorFileWrite);
            return;
        }
        run->written.emplace_back(name.text, path);
        ArcReportLine(&run->report, " extracting: %s (a copy of the file it links to)", name.text.c_str());
        return;
    }
    do {
        if (!ArcCreateFoldersForW(path) || !ArcCreateOutputFileW(path, &output)) {
            if (feeds) PassOver(run, member, name.text);
            ArcReportLine(&run->report, "error: %s: file cannot be created", name.text.c_str());
            NoteError(run, ArcErrorFileCreate);
            return;
        }
        result = ReadOnce(run, member, rar::ByteSink{&output, ArcWriteToOutput}, &detail);
        // Whatever fails is thrown away: only a verified member reaches its name.
        if (result != rar::MemberResult::ok) ArcDiscardOutputFile(&output);
        next = AfterAttempt(run, member, name.text, &result, member.solid && run->set.archive.solid);
    } while (next == Next::again);
    if (result != rar::MemberResult::ok) {
        ReportFailure(run, name.text, result, detail);
        NoteError(run, MemberCode(result));
        return;
    }
    if (!ArcCommitOutputFile(&output, haveTime ? &modified : nullptr, RarMemberAttributes(member))) {
        ArcReportLine(&run->report, "error: %s: file cannot be written", name.text.c_str());
        NoteError(run, ArcErrorFileWrite);
        return;
    }
    run->written.emplace_back(name.text, path);
    ArcReportLine(&run->report, " extracting: %s", name.text.c_str());
}

void FinishRun(UnrarRun* run) {
    rar::RarWipePassword(&run->password);
    rar::RarDestroyDecoders(run->decoders);
    run->decoders = nullptr;
    CloseRarSet(&run->set);
}

}  // namespace

int UnrarRunCommand(HWND owner, const char* commandLine, char* output, DWORD outputSize) {
    UnrarRun run;
    run.prompt.owner = owner;
    ArcCommand command;
    if (!ArcBeginCommand(commandLine, ArcCommandSyntax::SwitchesOnly, "error: ", output, outputSize, &run.report,
                         &command))
        return ArcErrorCommand;
    bool test = false, extract = false, keepFolders = true;
    for (const std::string& value : command.switches) {
        if (_stricmp(value.c_str(), "-t") == 0) test = true;
        else if (_stricmp(value.c_str(), "-x") == 0) extract = true;
        else if (_stricmp(value.c_str(), "-e") == 0) extract = true, keepFolders = false;
        else if (_stricmp(value.c_str(), "-u") == 0 || _stricmp(value.c_str(), "-o") == 0 ||
                 _stricmp(value.c_str(), "-y") == 0)
            continue;  // Existing files are always replaced once the member is verified.
        else if (_strnicmp(value.c_str(), "-p", 2) == 0) {
            ArcReportLine(&run.report, "error: passwords are asked for, never taken from the command line");
            return ArcErrorCommand;
        } else {
            ArcReportLine(&run.report, "error: unknown switch %s", value.c_str());
            return ArcErrorCommand;
        }
    }
    if (test == extract) {
        ArcReportLine(&run.report, "error: give one of -t, -x or -e");
        return ArcErrorCommand;
    }
    if (extract) ArcTakeDestinationFolder(&command);
    run.archiveName = command.archive;
    RarTakeRememberedPassword(command.archive.c_str(), &run.password);
    std::string detail;
    RarOpenResult opened = OpenRarSet(command.archive.c_str(), &run.password, &run.prompt, &run.set, &detail);
    if (opened != RarOpenResult::ok) {
        ArcReportLine(&run.report, "error: %s: %s", command.archive.c_str(), detail.c_str());
        FinishRun(&run);
        return OpenCode(opened);
    }
    run.decoders = rar::RarCreateDecoders();
    if (!run.decoders) {
        FinishRun(&run);
        return ArcErrorOutOfMemory;
    }
    ArcReportLine(&run.report, "Archive: %s", command.archive.c_str());
    const std::vector<rar::RarMember>& members = run.set.archive.members;
    std::vector<RarShownName> names;
    names.reserve(members.size());
    for (const rar::RarMember& member : members) names.push_back(RarMemberName(member));
    ArcMemberSelection selection;
    ArcBeginSelection(&selection, command);
    std::vector<bool> selected(members.size());
    size_t lastSelected = 0;
    bool anySelected = false;
    for (size_t i = 0; i < members.size(); ++i) {
        selected[i] = ArcSelectMember(&selection, names[i].text.c_str());
        if (selected[i]) {
            lastSelected = i;
            anySelected = true;
        }
    }
    if (extract) ArcBeginProgress(owner, "解凍しています");
    for (size_t i = 0; anySelected && i <= lastSelected && !run.stop; ++i) {
        const rar::RarMember& member = members[i];
        if (!selected[i]) {
            // In a solid archive the members before a wanted one are decoded too.
            if (rar::RarMemberFeedsSolidStream(member, run.set.archive.solid)) PassOver(&run, member, names[i].text);
            continue;
        }
        if (test) {
            TestMember(&run, member, names[i]);
        } else {
            if (!ArcProgressStep(names[i].text.c_str())) break;  // Stopped: the rest is passed over.
            ExtractMember(&run, member, names[i], command.destination.c_str(), keepFolders);
        }
    }
    for (size_t i = 0; i < selection.used.size(); ++i)
        if (!selection.used[i]) {
            ArcReportLine(&run.report, "caution: no member matched %s", command.members[i].c_str());
            NoteError(&run, ArcErrorNoMatch);
        }
    if (run.set.archive.damaged) {
        ArcReportLine(&run.report, "error: %s: %s; members after it are not read", command.archive.c_str(),
                      run.set.archive.damage.c_str());
        NoteError(&run, ArcErrorHeaderBroken);
    }
    if (ArcRestoreFolderTimes(&run.folderTimes) > 0)
        ArcReportLine(&run.report, "warning: the time of some folders could not be set");
    if (members.empty() && !run.set.archive.damaged) ArcReportLine(&run.report, "the archive is empty");
    if (test && run.result == ArcOk) ArcReportLine(&run.report, "No errors detected in %s", command.archive.c_str());
    FinishRun(&run);
    return extract ? ArcEndProgress(run.result, &run.report) : run.result;
}

bool UnrarCheck(const char* archivePath, int mode) {
    if (!archivePath) return false;
    UnrarRun run;
    run.prompt.mayAsk = false;
    std::string detail;
    RarOpenResult opened = OpenRarSet(archivePath, &run.password, &run.prompt, &run.set, &detail);
    bool ok;
    if (opened == RarOpenResult::password_cancelled || opened == RarOpenResult::wrong_password) {
        // Encrypted headers: the signature and the archive header were sound,
        // and nothing more can be seen without asking.
        ok = true;
    } else {
        ok = opened == RarOpenResult::ok && !run.set.archive.damaged;
    }
    if (ok && opened == RarOpenResult::ok && mode == ArcCheckFull) {
        run.decoders = rar::RarCreateDecoders();
        ok = run.decoders != nullptr && !run.set.archive.missingVolume;
        // After an encrypted member a solid stream cannot be followed without
        // the password: the members that continue it get their headers checked only.
        bool streamUnreadable = false;
        for (size_t i = 0; ok && i < run.set.archive.members.size(); ++i) {
            const rar::RarMember& member = run.set.archive.members[i];
            if (member.folder) continue;
            bool continues = member.solid && run.set.archive.solid;
            if (!continues) streamUnreadable = false;
            if (member.encryption.encrypted || (continues && streamUnreadable)) {
                streamUnreadable = true;
                continue;
            }
            if (RarIsLink(member) && !rar::RarMemberFeedsSolidStream(member, run.set.archive.solid)) continue;
            std::string reason;
            ok = ReadOnce(&run, member, rar::ByteSink{nullptr, ArcDiscardBytes}, &reason) == rar::MemberResult::ok;
        }
    }
    FinishRun(&run);
    return ok;
}

ArcListing* UnrarMakeListing(HWND owner, const char* archivePath) {
    UnrarRun run;
    run.prompt.owner = owner;
    std::string detail;
    if (OpenRarSet(archivePath, &run.password, &run.prompt, &run.set, &detail) != RarOpenResult::ok) {
        FinishRun(&run);
        return nullptr;
    }
    ArcListing* listing = new ArcListing;
    listing->members.reserve(run.set.archive.members.size());
    for (const rar::RarMember& member : run.set.archive.members) listing->members.push_back(RarListedMember(member));
    // A password given here opened encrypted headers: the command that follows
    // on this archive starts with it.
    RarRememberPassword(archivePath, run.password);
    FinishRun(&run);
    return listing;
}

// Reading commands: test, extract, list, and the checks behind CheckArchive
// and OpenArchive.
#include <cstring>
#include <memory>

#include "archivers/common/kit_text.h"
#include "archivers/common/listing_cache.h"
#include "archivers/common/member_match.h"
#include "archivers/common/member_name.h"
#include "archivers/common/output_file.h"
#include "archivers/common/progress_window.h"
#include "archivers/common/safe_path.h"
#include "archivers/common/wide_path.h"
#include "archivers/unlha32/unlha_commands.h"

namespace {

bool DiscardBytes(void*, const uint8_t*, size_t) { return true; }

bool WriteToOutput(void* context, const uint8_t* data, size_t size) {
    return ArcWriteOutputFile(static_cast<ArcOutputFile*>(context), data, size);
}

int ErrorFor(LzhDecodeStatus status) {
    switch (status) {
        case LzhDecodeStatus::Ok: return ArcOk;
        case LzhDecodeStatus::UnknownMethod: return ArcErrorMethod;
        case LzhDecodeStatus::ReadError:
        case LzhDecodeStatus::CorruptData: return ArcErrorDataBroken;
        case LzhDecodeStatus::CrcMismatch: return ArcErrorCrc;
        case LzhDecodeStatus::WriteError: return ArcErrorFileWrite;
    }
    return ArcErrorDataBroken;
}

// Keeps the first error of an operation that goes on after it.
void Note(int* result, int error) {
    if (*result == ArcOk) *result = error;
}

// Links, devices, pipes and sockets of Unix archivers are never created as such.
bool IsSpecialMember(const LzhMemberHeader& member) {
    if (member.hasUnixMode) {
        unsigned type = member.unixMode & 0xF000u;
        if (type != 0 && type != 0x8000u && type != 0x4000u) return true;
    }
    // Unix archivers store a link as a folder entry named "link|target".
    if (member.kind == LzhMethodKind::Folder && member.name.find('|') != std::string::npos) return true;
    return false;
}

void ReportUnmatched(const ArcMemberSelection& selection, ArcReport* report, int* result) {
    for (size_t i = 0; i < selection.used.size(); ++i) {
        if (!selection.used[i]) {
            ArcReportLine(report, "%s: no such member", selection.command->members[i].c_str());
            Note(result, ArcErrorNoMatch);
        }
    }
}

void ReportDamage(const LzhArchive& archive, ArcReport* report, int* result) {
    if (archive.damage.empty()) return;
    ArcReportLine(report, "The archive is damaged: %s.", archive.damage.c_str());
    Note(result, ArcErrorHeaderBroken);
}

}  // namespace

std::string UnlhaDisplayName(const LzhMemberHeader& member) {
    std::wstring wide;
    return UnlhaMemberName(member, &wide);
}

std::string UnlhaMemberName(const LzhMemberHeader& member, std::wstring* wide) {
    // Names are the code page's bytes, or UTF-8 from tools on other systems;
    // the kit decides which.
    ArcMemberName decoded;
    ArcDecodeMemberName(member.name, ArcNameMark::None, &decoded);
    std::string name;
    const std::string& text = decoded.listing;
    for (size_t i = 0; i < text.size();) {
        size_t step = text[i] == '\0' ? 1 : ArcCharLength(text.c_str() + i);
        if (step == 2) name.append(text, i, 2);
        else name += text[i] == '\\' ? '/' : text[i];
        i += step;
    }
    if (member.kind == LzhMethodKind::Folder && !name.empty()) name += '/';
    *wide = decoded.wide;
    return name;
}

int UnlhaOpenForCommand(const ArcCommand& command, LzhArchive* archive, ArcReport* report) {
    switch (LzhOpenArchiveFile(command.archive.c_str(), archive)) {
        case LzhOpenStatus::Ok:
        case LzhOpenStatus::Damaged: return ArcOk;
        case LzhOpenStatus::CannotOpen:
            ArcReportLine(report, "%s: the archive cannot be opened.", command.archive.c_str());
            return ArcErrorArchiveOpen;
        case LzhOpenStatus::NotArchive:
            ArcReportLine(report, "%s: not an LZH archive.", command.archive.c_str());
            return ArcErrorNotArchive;
    }
    return ArcErrorArchiveOpen;
}

int UnlhaTest(const ArcCommand& command, ArcReport* report) {
    LzhArchive archive;
    int result = UnlhaOpenForCommand(command, &archive, report);
    if (result != ArcOk) return result;
    ArcMemberSelection selection;
    ArcBeginSelection(&selection, command);
    size_t tested = 0, failed = 0;
    for (const LzhMemberHeader& member : archive.members) {
        std::string name = UnlhaDisplayName(member);
        if (!ArcSelectMember(&selection, name.c_str())) continue;
        if (member.kind == LzhMethodKind::Folder) continue;
        ++tested;
        LzhDecodeStatus status = LzhDecodeMember(archive, member, LzhWriter{DiscardBytes, nullptr});
        ArcReportLine(report, "%s  %s: %s", member.method, name.c_str(), LzhDecodeStatusText(status));
        if (status != LzhDecodeStatus::Ok) {
            ++failed;
            Note(&result, ErrorFor(status));
        }
    }
    ReportUnmatched(selection, report, &result);
    ReportDamage(archive, report, &result);
    LzhCloseArchiveFile(&archive);
    if (result == ArcOk) ArcReportLine(report, "%u members tested, no errors.", static_cast<unsigned>(tested));
    else ArcReportLine(report, "%u members tested, %u with errors.", static_cast<unsigned>(tested),
                       static_cast<unsigned>(failed));
    return result;
}

int UnlhaExtract(const ArcCommand& given, ArcReport* report) {
    // A destination written without its trailing backslash is recognised as an
    // existing folder.
    ArcCommand command = given;
    ArcTakeDestinationFolder(&command);
    LzhArchive archive;
    int result = UnlhaOpenForCommand(command, &archive, report);
    if (result != ArcOk) return result;
    bool keepFolders = command.command == 'x' || ArcHasSwitch(command, "-x1") || ArcHasSwitch(command, "-x");
    if (ArcHasSwitch(command, "-x0")) keepFolders = false;
    bool restoreAttributes = ArcHasSwitch(command, "-a1") || ArcHasSwitch(command, "-a");

    char destination[MAX_PATH];
    if (!ArcFullFolderPath(command.destination.c_str(), destination, sizeof destination) ||
        !ArcCreateFoldersFor(destination)) {
        ArcReportLine(report, "%s: the destination folder cannot be created.", command.destination.c_str());
        LzhCloseArchiveFile(&archive);
        return ArcErrorFileCreate;
    }

    ArcMemberSelection selection;
    ArcBeginSelection(&selection, command);
    size_t extracted = 0, unnamed = 0;
    ArcFolderTimes folderTimes;  // Set once every member is written.
    ArcSetProgressTotal(archive.members.size());
    for (const LzhMemberHeader& member : archive.members) {
        std::wstring wideName;
        std::string name = UnlhaMemberName(member, &wideName);
        if (!ArcSelectMember(&selection, name.c_str())) continue;
        if (!ArcProgressStep(name.c_str())) break;
        if (IsSpecialMember(member)) {
            ArcReportLine(report, "%s: a link or device entry, skipped.", name.c_str());
            Note(&result, ArcErrorSkippedMember);
            continue;
        }
        if (member.kind == LzhMethodKind::Folder && !keepFolders) continue;

        // Written under the real name through the wide calls, so that a name the
        // ANSI code page cannot spell is still extracted.
        std::wstring path;
        unsigned fixes = 0;
        ArcPathStatus pathStatus = ArcMakeOutputPathW(destination, wideName, keepFolders, &path, &fixes);
        if (pathStatus == ArcPathStatus::Empty) {
            if (member.kind == LzhMethodKind::Folder) continue;  // The destination itself.
            std::wstring substitute = ArcSubstituteName(++unnamed);
            pathStatus = ArcMakeOutputPathW(destination, substitute, false, &path, &fixes);
            ArcReportLine(report, "\"%s\" has no usable name: extracted as %s.", name.c_str(),
                          ArcReportName(substitute).c_str());
        }
        if (pathStatus != ArcPathStatus::Ok) {
            ArcReportLine(report, "%s: %s, skipped.", name.c_str(),
                          pathStatus == ArcPathStatus::TooLong ? "the output path would be too long"
                                                               : "the name leaves no safe path");
            Note(&result, pathStatus == ArcPathStatus::TooLong ? ArcErrorNameTooLong : ArcErrorUnsafeName);
            continue;
        }
        if (fixes != 0) {
            ArcReportLine(report, "%s: written as %s (%s).", name.c_str(), ArcReportName(path).c_str(),
                          ArcDescribeFixes(fixes).c_str());
            if (fixes & ArcHostileNameFixes) Note(&result, ArcErrorUnsafeName);
        }

        if (member.kind == LzhMethodKind::Folder) {
            if (!ArcCreateFoldersForW(path + L"\\")) {
                ArcReportLine(report, "%s: the folder cannot be created.", name.c_str());
                Note(&result, ArcErrorFileCreate);
            } else if (member.hasModified) {
                ArcRememberFolderTime(&folderTimes, path, member.modified);
            }
            continue;
        }
        if (member.kind == LzhMethodKind::Unknown) {
            ArcReportLine(report, "%s: the method %s is not supported, skipped.", name.c_str(), member.method);
            Note(&result, ArcErrorMethod);
            continue;
        }
        ArcOutputFile output;
        if (!ArcCreateFoldersForW(path) || !ArcCreateOutputFileW(path, &output)) {
            ArcReportLine(report, "%s: the file cannot be created.", name.c_str());
            Note(&result, ArcErrorFileCreate);
            continue;
        }
        LzhDecodeStatus status = LzhDecodeMember(archive, member, LzhWriter{WriteToOutput, &output});
        if (status != LzhDecodeStatus::Ok) {
            ArcDiscardOutputFile(&output);
            ArcReportLine(report, "%s: %s, not extracted.", name.c_str(), LzhDecodeStatusText(status));
            Note(&result, ErrorFor(status));
            continue;
        }
        DWORD attributes = restoreAttributes ? member.attributes : FILE_ATTRIBUTE_ARCHIVE;
        if (!ArcCommitOutputFile(&output, member.hasModified ? &member.modified : nullptr, attributes)) {
            ArcReportLine(report, "%s: the file cannot be written.", name.c_str());
            Note(&result, ArcErrorFileWrite);
            continue;
        }
        ++extracted;
        ArcReportLine(report, "%s  %s", member.method, name.c_str());
    }
    if (ArcRestoreFolderTimes(&folderTimes) > 0) ArcReportLine(report, "The time of some folders could not be set.");
    ReportUnmatched(selection, report, &result);
    ReportDamage(archive, report, &result);
    LzhCloseArchiveFile(&archive);
    ArcReportLine(report, "%u files extracted.", static_cast<unsigned>(extracted));
    return result;
}

int UnlhaList(const ArcCommand& command, ArcReport* report) {
    LzhArchive archive;
    int result = UnlhaOpenForCommand(command, &archive, report);
    if (result != ArcOk) return result;
    ArcMemberSelection selection;
    ArcBeginSelection(&selection, command);
    for (const LzhMemberHeader& member : archive.members) {
        std::string name = UnlhaDisplayName(member);
        if (!ArcSelectMember(&selection, name.c_str())) continue;
        ArcReportLine(report, "%10llu %10llu %s  %s", static_cast<unsigned long long>(member.originalSize),
                      static_cast<unsigned long long>(member.compressedSize), member.method, name.c_str());
    }
    ReportUnmatched(selection, report, &result);
    ReportDamage(archive, report, &result);
    LzhCloseArchiveFile(&archive);
    return result;
}

// The listing of an opened archive's members.
static ArcListing* ListingOf(const LzhArchive& archive) {
    std::unique_ptr<ArcListing> listing(new ArcListing);
    listing->members.reserve(archive.members.size());
    for (const LzhMemberHeader& member : archive.members) {
        ArcListedMember listed;
        listed.name = UnlhaDisplayName(member);
        listed.uncompressedSize = member.originalSize;
        listed.compressedSize = member.compressedSize;
        listed.crc = member.crc;
        listed.osType = member.osId == 'U' ? ArcOsUnix
                        : member.osId == 'W' || member.osId == 'w' ? ArcOsWindows
                        : member.osId == 'M' || member.osId == 0  ? ArcOsMsDos
                                                                   : ArcOsOther;
        listed.date = member.dosDate;
        listed.time = member.dosTime;
        listed.attributes = member.attributes;
        memcpy(listed.method, member.method, 5);
        listed.dataOffset = member.dataOffset;
        listing->members.push_back(listed);
    }
    return listing.release();
}

bool UnlhaCheck(const char* path, int mode) {
    // The basic check reads every header, and so does the listing that follows
    // it: the check keeps its listing for that.
    ArcFileKey key;
    bool keyed = ArcFileKeyOf(path, &key);
    ArcFileVerdicts known = keyed ? ArcRecallVerdicts(key) : ArcFileVerdicts();
    if (mode != ArcCheckFull && known.basic >= 0) return known.basic == 1;
    if (mode == ArcCheckFull && known.full >= 0) return known.full == 1;
    LzhArchive archive;
    LzhOpenStatus status = LzhOpenArchiveFile(path, &archive);
    bool listed = status != LzhOpenStatus::CannotOpen && status != LzhOpenStatus::NotArchive;
    bool sound = status == LzhOpenStatus::Ok;
    ArcFileVerdicts verdicts;
    verdicts.basic = sound ? 1 : 0;
    if (sound && mode == ArcCheckFull) {
        for (const LzhMemberHeader& member : archive.members) {
            if (member.kind == LzhMethodKind::Folder) continue;
            if (LzhDecodeMember(archive, member, LzhWriter{DiscardBytes, nullptr}) != LzhDecodeStatus::Ok) {
                sound = false;
                break;
            }
        }
    }
    if (mode == ArcCheckFull || !sound) verdicts.full = sound ? 1 : 0;
    LzhCloseArchiveFile(&archive);
    if (keyed) ArcRememberFile(key, verdicts, listed && mode != ArcCheckFull ? ListingOf(archive) : nullptr);
    return sound;
}

ArcListing* UnlhaMakeListing(const char* path) {
    ArcFileKey key;
    bool keyed = ArcFileKeyOf(path, &key);
    if (keyed) {
        if (ArcListing* kept = ArcTakeListing(key)) return kept;
    }
    LzhArchive archive;
    LzhOpenStatus status = LzhOpenArchiveFile(path, &archive);
    if (status == LzhOpenStatus::CannotOpen || status == LzhOpenStatus::NotArchive) return nullptr;
    LzhCloseArchiveFile(&archive);
    std::unique_ptr<ArcListing> listing(ListingOf(archive));
    if (keyed) {
        ArcFileVerdicts verdicts;
        verdicts.basic = status == LzhOpenStatus::Ok ? 1 : 0;
        ArcRememberFile(key, verdicts);
    }
    return listing.release();
}

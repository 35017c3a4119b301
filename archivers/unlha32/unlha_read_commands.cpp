// Reading commands: test, extract, list, and the checks behind CheckArchive
// and OpenArchive.
#include <cstring>
#include <memory>

#include "archivers/common/command_result.h"
#include "archivers/common/kit_text.h"
#include "archivers/common/listing_cache.h"
#include "archivers/common/member_match.h"
#include "archivers/common/member_name.h"
#include "archivers/common/member_placement.h"
#include "archivers/common/output_file.h"
#include "archivers/common/progress_window.h"
#include "archivers/common/safe_path.h"
#include "archivers/common/wide_path.h"
#include "archivers/unlha32/unlha_commands.h"

namespace {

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

}  // namespace

std::string UnlhaDisplayName(const LzhMemberHeader& member) {
    std::wstring wide;
    return UnlhaMemberName(member, &wide);
}

std::string UnlhaMemberName(const LzhMemberHeader& member, std::wstring* wide) {
    // Names are the code page's bytes, or UTF-8 from tools on other systems;
    // the kit decides which.
    return ArcReportedMemberName(member.name, member.kind == LzhMethodKind::Folder, wide);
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
        LzhDecodeStatus status = LzhDecodeMember(archive, member, LzhWriter{ArcDiscardBytes, nullptr});
        ArcReportLine(report, "%s  %s: %s", member.method, name.c_str(), ArcDecodeStatusText(status));
        if (status != LzhDecodeStatus::Ok) {
            ++failed;
            ArcNoteError(&result, ArcDecodeError(status));
        }
    }
    ArcEndTest(&selection, archive.damage, tested, failed, report, &result);
    LzhCloseArchiveFile(&archive);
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
    if (!ArcMakeDestination(command, destination, sizeof destination, report)) {
        LzhCloseArchiveFile(&archive);
        return ArcErrorFileCreate;
    }

    ArcMemberSelection selection;
    ArcBeginSelection(&selection, command);
    size_t extracted = 0;
    ArcFolderTimes folderTimes;  // Set once every member is written.
    ArcPlacement placement;
    placement.destination = destination;
    placement.keepFolders = keepFolders;
    ArcSetProgressTotal(archive.members.size());
    for (const LzhMemberHeader& member : archive.members) {
        std::wstring wideName;
        std::string name = UnlhaMemberName(member, &wideName);
        if (!ArcSelectMember(&selection, name.c_str())) continue;
        if (!ArcProgressStep(name.c_str())) break;
        if (IsSpecialMember(member)) {
            ArcReportLine(report, "%s: a link or device entry, skipped.", name.c_str());
            ArcNoteError(&result, ArcErrorSkippedMember);
            continue;
        }
        if (member.kind == LzhMethodKind::Folder && !keepFolders) continue;

        // Written under the real name through the wide calls, so that a name the
        // ANSI code page cannot spell is still extracted.
        std::wstring path;
        if (!ArcPlaceMember(&placement, wideName, name, member.kind == LzhMethodKind::Folder, &path, report, &result))
            continue;

        if (member.kind == LzhMethodKind::Folder) {
            ArcMakeMemberFolder(path, name, member.hasModified ? &member.modified : nullptr, &folderTimes, report,
                                &result);
            continue;
        }
        if (member.kind == LzhMethodKind::Unknown) {
            ArcReportLine(report, "%s: the method %s is not supported, skipped.", name.c_str(), member.method);
            ArcNoteError(&result, ArcErrorMethod);
            continue;
        }
        ArcOutputFile output;
        if (!ArcCreateMemberFile(path, name, &output, report, &result)) continue;
        LzhDecodeStatus status = LzhDecodeMember(archive, member, LzhWriter{ArcWriteToOutput, &output});
        if (status != LzhDecodeStatus::Ok) {
            ArcDiscardOutputFile(&output);
            ArcReportLine(report, "%s: %s, not extracted.", name.c_str(), ArcDecodeStatusText(status));
            ArcNoteError(&result, ArcDecodeError(status));
            continue;
        }
        DWORD attributes = restoreAttributes ? member.attributes : FILE_ATTRIBUTE_ARCHIVE;
        if (!ArcCommitMemberFile(&output, member.hasModified ? &member.modified : nullptr, attributes, name, report,
                                 &result))
            continue;
        ++extracted;
        ArcReportLine(report, "%s  %s", member.method, name.c_str());
    }
    ArcEndExtraction(&folderTimes, &selection, archive.damage, extracted, report, &result);
    LzhCloseArchiveFile(&archive);
    return result;
}

int UnlhaList(const ArcCommand& command, ArcReport* report) {
    LzhArchive archive;
    int result = UnlhaOpenForCommand(command, &archive, report);
    if (result != ArcOk) return result;
    auto line = [&](const LzhMemberHeader& member, const std::string& name) {
        ArcReportLine(report, "%10llu %10llu %s  %s", static_cast<unsigned long long>(member.originalSize),
                      static_cast<unsigned long long>(member.compressedSize), member.method, name.c_str());
    };
    ArcListSelected(archive.members, command, UnlhaDisplayName, line, archive.damage, report, &result);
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
            if (LzhDecodeMember(archive, member, LzhWriter{ArcDiscardBytes, nullptr}) != LzhDecodeStatus::Ok) {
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

// Reading commands: test, extract, list, and the checks behind CheckArchive
// and OpenArchive.
#include <cstring>
#include <map>
#include <set>

#include "archivers/cab/cab_commands.h"
#include "archivers/cab/cab_format.h"
#include "archivers/cab/cab_member_stream.h"
#include "archivers/common/command_result.h"
#include "archivers/common/dos_time.h"
#include "archivers/common/kit_text.h"
#include "archivers/common/member_match.h"
#include "archivers/common/member_placement.h"
#include "archivers/common/output_file.h"
#include "archivers/common/progress_window.h"
#include "archivers/common/safe_path.h"
#include "archivers/common/wide_path.h"

namespace {

// The method of a member's folder; a member without a folder has none.
std::string MemberMethodText(const CabArchive& archive, const CabMember& member) {
    const CabFolder* folder = CabFolderOfMember(archive, member);
    return folder ? CabMethodText(folder->compressionType) : "UNKNOWN";
}

int ErrorFor(CabDecodeStatus status) {
    switch (status) {
        case CabDecodeStatus::Ok: return ArcOk;
        case CabDecodeStatus::UnknownMethod: return ArcErrorMethod;
        case CabDecodeStatus::ReadError:
        case CabDecodeStatus::CorruptData: return ArcErrorDataBroken;
        case CabDecodeStatus::ChecksumMismatch: return ArcErrorCrc;
    }
    return ArcErrorDataBroken;
}

// The members the command names, in archive order; unreadable ones get a
// report line and an error.
std::vector<size_t> SelectMembers(const CabArchive& archive, const ArcCommand& command, ArcReport* report,
                                  int* result) {
    ArcMemberSelection selection;
    ArcBeginSelection(&selection, command);
    std::vector<size_t> wanted;
    for (size_t i = 0; i < archive.members.size(); ++i) {
        const CabMember& member = archive.members[i];
        if (!ArcSelectMember(&selection, member.name.c_str())) continue;
        if (!member.unreadable.empty()) {
            ArcReportLine(report, "%s: %s, skipped.", member.name.c_str(), member.unreadable.c_str());
            ArcNoteError(result, member.nameTooLong ? ArcErrorNameTooLong : ArcErrorDataBroken);
            continue;
        }
        wanted.push_back(i);
    }
    ArcReportUnmatched(selection, report, result);
    return wanted;
}

// Testing: the data is decoded and dropped.
struct TestState {
    CabArchive* archive;
    ArcReport* report;
    int* result;
    size_t tested = 0, failed = 0;
};

bool TestBegin(void*, size_t) { return true; }
void TestWrite(void*, size_t, const uint8_t*, size_t) {}
void TestEnd(void* context, size_t index, CabDecodeStatus status) {
    TestState* state = static_cast<TestState*>(context);
    const CabMember& member = state->archive->members[index];
    std::string method = MemberMethodText(*state->archive, member);
    ArcReportLine(state->report, "%-8s %s: %s", method.c_str(), member.name.c_str(), CabDecodeStatusText(status));
    ++state->tested;
    if (status != CabDecodeStatus::Ok) {
        ++state->failed;
        ArcNoteError(state->result, ErrorFor(status));
    }
}

// Extraction into checked paths inside the destination.
struct ExtractState {
    CabArchive* archive;
    ArcReport* report;
    int* result;
    ArcPlacement placement;
    // One open file per member being written (members of one folder normally
    // follow each other; a damaged cabinet may let their ranges overlap).
    std::map<size_t, ArcOutputFile> outputs;
    std::set<size_t> writeFailed;
    size_t extracted = 0;
};

bool ExtractBegin(void* context, size_t index) {
    ExtractState* state = static_cast<ExtractState*>(context);
    const CabMember& member = state->archive->members[index];
    if (!ArcProgressStep(member.name.c_str())) return false;  // Stopped: the rest is passed over.
    // Written under the real name through the wide calls, so that a name the
    // ANSI code page cannot spell is still extracted.
    std::wstring path;
    if (!ArcPlaceMember(&state->placement, member.wideName, member.name, false, &path, state->report, state->result))
        return false;
    ArcOutputFile& output = state->outputs[index];
    if (ArcCreateMemberFile(path, member.name, &output, state->report, state->result)) return true;
    state->outputs.erase(index);
    return false;
}

void ExtractWrite(void* context, size_t index, const uint8_t* data, size_t size) {
    ExtractState* state = static_cast<ExtractState*>(context);
    auto found = state->outputs.find(index);
    if (found != state->outputs.end() && !ArcWriteOutputFile(&found->second, data, size))
        state->writeFailed.insert(index);
}

void ExtractEnd(void* context, size_t index, CabDecodeStatus status) {
    ExtractState* state = static_cast<ExtractState*>(context);
    const CabMember& member = state->archive->members[index];
    auto found = state->outputs.find(index);
    if (found == state->outputs.end()) return;
    ArcOutputFile output = found->second;
    state->outputs.erase(found);
    if (status != CabDecodeStatus::Ok) {
        ArcDiscardOutputFile(&output);
        ArcReportLine(state->report, "%s: %s, not extracted.", member.name.c_str(), CabDecodeStatusText(status));
        ArcNoteError(state->result, ErrorFor(status));
        return;
    }
    FILETIME modified;
    bool haveTime = ArcDosToFileTime(member.date, member.time, &modified);
    if (state->writeFailed.count(index)) {
        ArcDiscardOutputFile(&output);
        ArcReportLine(state->report, "%s: the file cannot be written.", member.name.c_str());
        ArcNoteError(state->result, ArcErrorFileWrite);
        return;
    }
    if (!ArcCommitMemberFile(&output, haveTime ? &modified : nullptr, FILE_ATTRIBUTE_ARCHIVE, member.name,
                             state->report, state->result)) {
        ArcDiscardOutputFile(&output);
        return;
    }
    ++state->extracted;
    ArcReportLine(state->report, "%-8s %s",
                  MemberMethodText(*state->archive, member).c_str(), member.name.c_str());
}

bool DiscardBegin(void*, size_t) { return true; }
void DiscardEnd(void* context, size_t, CabDecodeStatus status) {
    if (status != CabDecodeStatus::Ok) *static_cast<bool*>(context) = false;
}

}  // namespace

std::string CabMethodText(uint16_t compressionType) {
    switch (compressionType & CabCompressionMask) {
        case CabCompressionStored: return "STORED";
        case CabCompressionMszip: return "MSZIP";
        case CabCompressionQuantum: return "QUANTUM";
        case CabCompressionLzx: {
            char text[16];
            ArcFormatText(text, sizeof text, "LZX:%d", CabWindowBits(compressionType));
            return text;
        }
    }
    return "UNKNOWN";
}

int CabOpenForCommand(const ArcCommand& command, CabArchive* archive, ArcReport* report) {
    switch (CabOpenArchiveFile(command.archive.c_str(), archive)) {
        case CabOpenStatus::Ok:
        case CabOpenStatus::Damaged: return ArcOk;
        case CabOpenStatus::CannotOpen:
            ArcReportLine(report, "%s: the archive cannot be opened.", command.archive.c_str());
            return ArcErrorArchiveOpen;
        case CabOpenStatus::NotCabinet:
            ArcReportLine(report, "%s: not a cabinet.", command.archive.c_str());
            return ArcErrorNotArchive;
    }
    return ArcErrorArchiveOpen;
}

int CabTestCommand(const ArcCommand& command, ArcReport* report) {
    CabArchive archive;
    int result = CabOpenForCommand(command, &archive, report);
    if (result != ArcOk) return result;
    std::vector<size_t> wanted = SelectMembers(archive, command, report, &result);
    TestState state{&archive, report, &result};
    CabDeliverMembers(&archive, wanted, CabMemberSink{&state, TestBegin, TestWrite, TestEnd});
    ArcEndTest(nullptr, archive.damage, state.tested, state.failed, report, &result);
    CabCloseArchiveFile(&archive);
    return result;
}

int CabExtractCommand(const ArcCommand& given, ArcReport* report) {
    ArcCommand command = given;
    ArcTakeDestinationFolder(&command);
    CabArchive archive;
    int result = CabOpenForCommand(command, &archive, report);
    if (result != ArcOk) return result;
    char destination[MAX_PATH];
    if (!ArcMakeDestination(command, destination, sizeof destination, report)) {
        CabCloseArchiveFile(&archive);
        return ArcErrorFileCreate;
    }
    std::vector<size_t> wanted = SelectMembers(archive, command, report, &result);
    ExtractState state{&archive, report, &result};
    state.placement.destination = destination;
    state.placement.keepFolders = !ArcHasSwitch(command, "-j");
    ArcSetProgressTotal(wanted.size());
    CabDeliverMembers(&archive, wanted, CabMemberSink{&state, ExtractBegin, ExtractWrite, ExtractEnd});
    ArcEndExtraction(nullptr, nullptr, archive.damage, state.extracted, report, &result);
    CabCloseArchiveFile(&archive);
    return result;
}

int CabListCommand(const ArcCommand& command, ArcReport* report) {
    CabArchive archive;
    int result = CabOpenForCommand(command, &archive, report);
    if (result != ArcOk) return result;
    auto name = [](const CabMember& member) { return member.name; };
    auto line = [&](const CabMember& member, const std::string&) {
        ArcReportLine(report, "%10lu %-8s %s", static_cast<unsigned long>(member.size),
                      MemberMethodText(archive, member).c_str(), member.name.c_str());
    };
    ArcListSelected(archive.members, command, name, line, archive.damage, report, &result);
    CabCloseArchiveFile(&archive);
    return result;
}

bool CabCheck(const char* path, int mode) {
    CabArchive archive;
    if (CabOpenArchiveFile(path, &archive) != CabOpenStatus::Ok) {
        CabCloseArchiveFile(&archive);
        return false;
    }
    bool sound = true;
    if (mode == ArcCheckFull) {
        std::vector<size_t> wanted;
        for (size_t i = 0; i < archive.members.size(); ++i) {
            if (archive.members[i].unreadable.empty()) wanted.push_back(i);
            else if (!archive.members[i].nameUnconvertible && !archive.members[i].nameTooLong) sound = false;
        }
        CabDeliverMembers(&archive, wanted, CabMemberSink{&sound, DiscardBegin, TestWrite, DiscardEnd});
    }
    CabCloseArchiveFile(&archive);
    return sound;
}

ArcListing* CabMakeListing(const char* path) {
    CabArchive archive;
    CabOpenStatus status = CabOpenArchiveFile(path, &archive);
    if (status == CabOpenStatus::CannotOpen || status == CabOpenStatus::NotCabinet) return nullptr;
    ArcListing* listing = new ArcListing;
    listing->members.reserve(archive.members.size());
    for (const CabMember& member : archive.members) {
        static const CabFolder NoFolder;
        const CabFolder* found = CabFolderOfMember(archive, member);
        const CabFolder& folder = found ? *found : NoFolder;
        ArcListedMember listed;
        listed.name = member.name;
        listed.uncompressedSize = member.size;
        // Members share their folder's compressed stream: each is shown with
        // its share of it.
        listed.compressedSize = folder.uncompressedSize == 0
                                    ? 0
                                    : static_cast<uint64_t>(static_cast<double>(member.size) * folder.compressedSize /
                                                            folder.uncompressedSize + 0.5);
        listed.osType = ArcOsWindows;
        listed.date = member.date;
        listed.time = member.time;
        uint32_t attributes = 0;
        if (member.attributes & CabAttributeReadOnly) attributes |= FILE_ATTRIBUTE_READONLY;
        if (member.attributes & CabAttributeHidden) attributes |= FILE_ATTRIBUTE_HIDDEN;
        if (member.attributes & CabAttributeSystem) attributes |= FILE_ATTRIBUTE_SYSTEM;
        if (member.attributes & CabAttributeArchive) attributes |= FILE_ATTRIBUTE_ARCHIVE;
        listed.attributes = attributes;
        std::string method = MemberMethodText(archive, member);
        ArcCopyText(listed.method, sizeof listed.method, method.c_str());
        listed.dataOffset = member.folderOffset;
        listing->members.push_back(listed);
    }
    CabCloseArchiveFile(&archive);
    return listing;
}

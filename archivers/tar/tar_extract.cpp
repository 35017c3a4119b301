// -x and -t: extracting members into the destination, listing them into the report.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "archivers/common/command_result.h"
#include "archivers/common/member_placement.h"
#include "archivers/common/dos_time.h"
#include "archivers/common/member_match.h"
#include "archivers/common/output_file.h"
#include "archivers/common/progress_window.h"
#include "archivers/common/safe_path.h"
#include "archivers/common/wide_path.h"
#include "archivers/tar/tar_commands.h"

namespace {

constexpr size_t CopyBufferSize = 1 << 18;

struct ExtractRun {
    const TarExtractOptions* options = nullptr;
    std::string destination;
    ArcReport* report = nullptr;
    int result = ArcOk;
    // Files written by this run, by member name: the only targets a hard link
    // may be copied from.
    std::map<std::string, std::wstring> written;
    ArcPlacement placement{nullptr, true, ArcPlacementStyle::InfoZip};
    ArcFolderTimes folderTimes;  // Set once every member is written.
    std::vector<unsigned char> buffer;
};

void Note(ExtractRun* run, int code) { ArcNoteError(&run->result, code); }

bool OpenArchive(const ArcCommand& command, TarReader* reader, ArcReport* report, int* error) {
    if (TarOpenReader(reader, command.archive.c_str())) return true;
    ArcReportLine(report, "error: %s: %s", command.archive.c_str(), reader->problem.c_str());
    *error = reader->input.compression != TarCompression::None && !TarInputReadable(reader->input)
                 ? ArcErrorMethod
                 : ArcErrorArchiveOpen;
    return false;
}

DWORD AttributesFor(const TarEntry& entry) {
    DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
    if (entry.mode != 0 && !(entry.mode & 0200)) attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

// The member's checked output path under its real name, or false (reported)
// when it has none. A name that leaves nothing usable gets a substitute.
bool OutputPathFor(ExtractRun* run, const TarEntry& entry, std::wstring* path) {
    run->placement.destination = run->destination.c_str();
    run->placement.keepFolders = run->options->keepFolders;
    return ArcPlaceMember(&run->placement, entry.wideName, entry.name, entry.kind == TarKind::Folder, path,
                          run->report, &run->result);
}

void MakeFolder(ExtractRun* run, const TarEntry& entry) {
    if (!run->options->keepFolders) return;
    std::wstring path;
    if (!OutputPathFor(run, entry, &path)) return;
    if (!ArcCreateFoldersForW(path + L"\\")) {
        ArcReportLine(run->report, "error: %s: folder cannot be created", entry.name.c_str());
        Note(run, ArcErrorFileCreate);
        return;
    }
    ArcRememberFolderTime(&run->folderTimes, path, ArcUnixTimeToFileTime(entry.mtime));
    if (run->options->verbose) ArcReportLine(run->report, "%s", entry.name.c_str());
}

// A data stream for one output file: the member's data, or an extracted file.
typedef bool (*FillFunction)(void* context, unsigned char* buffer, size_t size, size_t* got, int* error);

struct MemberSource {
    TarReader* reader;
    std::string problem;
};

bool FillFromMember(void* context, unsigned char* buffer, size_t size, size_t* got, int* error) {
    MemberSource* source = static_cast<MemberSource*>(context);
    TarReadStatus status = TarReadData(source->reader, buffer, size, got);
    if (status == TarReadStatus::Ok) return true;
    source->problem = source->reader->input.problem;
    *error = ArcErrorDataBroken;
    return false;
}

bool FillFromFile(void* context, unsigned char* buffer, size_t size, size_t* got, int* error) {
    DWORD done = 0;
    if (!ReadFile(*static_cast<HANDLE*>(context), buffer, static_cast<DWORD>(size), &done, nullptr)) {
        *error = ArcErrorFileCreate;
        return false;
    }
    *got = done;
    return true;
}

// Writes a file beside `path` from `fill` and moves it into place when complete.
// Returns ArcOk or the error; nothing replaces an existing file on failure.
int WriteFileFrom(ExtractRun* run, const std::wstring& path, const TarEntry& entry, FillFunction fill,
                  void* context) {
    ArcOutputFile output;
    if (!ArcCreateFoldersForW(path) || !ArcCreateOutputFileW(path, &output)) return ArcErrorFileCreate;
    if (run->buffer.empty()) run->buffer.resize(CopyBufferSize);
    for (;;) {
        size_t got = 0;
        int error = ArcOk;
        if (!fill(context, run->buffer.data(), run->buffer.size(), &got, &error)) {
            ArcDiscardOutputFile(&output);
            return error;
        }
        if (got == 0) break;
        if (!ArcWriteOutputFile(&output, run->buffer.data(), got)) {
            ArcDiscardOutputFile(&output);
            return ArcErrorFileWrite;
        }
    }
    FILETIME modified = ArcUnixTimeToFileTime(entry.mtime);
    if (!ArcCommitOutputFile(&output, &modified, AttributesFor(entry))) return ArcErrorFileWrite;
    return ArcOk;
}

// False when the archive's data could not be read: the walk cannot go on.
bool ExtractFile(ExtractRun* run, TarReader* reader, const TarEntry& entry) {
    std::wstring path;
    if (!OutputPathFor(run, entry, &path)) return true;
    MemberSource source = {reader, ""};
    int error = WriteFileFrom(run, path, entry, FillFromMember, &source);
    if (error == ArcErrorDataBroken) {
        ArcReportLine(run->report, "error: %s: %s", entry.name.c_str(), source.problem.c_str());
        Note(run, error);
        return false;
    }
    if (error != ArcOk) {
        ArcReportLine(run->report, "error: %s: file cannot be %s", entry.name.c_str(),
                      error == ArcErrorFileCreate ? "created" : "written");
        Note(run, error);
        return true;
    }
    run->written[entry.name] = path;
    if (run->options->verbose) ArcReportLine(run->report, "%s", entry.name.c_str());
    return true;
}

// A hard link becomes a copy of its target, when the target is a file this
// run has already written inside the destination; otherwise it is skipped.
void ExtractHardLink(ExtractRun* run, const TarEntry& entry) {
    std::string target = entry.linkName;
    while (target.size() >= 2 && target[0] == '.' && target[1] == '/') target.erase(0, 2);
    auto found = run->written.find(target);
    if (found == run->written.end()) {
        ArcReportLine(run->report, "skipped: %s (hard link to %s, which was not extracted)", entry.name.c_str(),
                      entry.linkName.c_str());
        Note(run, ArcErrorSkippedMember);
        return;
    }
    std::wstring path;
    if (!OutputPathFor(run, entry, &path)) return;
    HANDLE source = CreateFileW(found->second.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    int error = source == INVALID_HANDLE_VALUE ? ArcErrorFileCreate
                                                : WriteFileFrom(run, path, entry, FillFromFile, &source);
    if (source != INVALID_HANDLE_VALUE) CloseHandle(source);
    if (error != ArcOk) {
        ArcReportLine(run->report, "error: %s: the copy of %s cannot be written", entry.name.c_str(),
                      entry.linkName.c_str());
        Note(run, error);
        return;
    }
    run->written[entry.name] = path;
    if (run->options->verbose) ArcReportLine(run->report, "%s (copy of %s)", entry.name.c_str(), target.c_str());
}

void SkipSpecial(ExtractRun* run, const TarEntry& entry) {
    switch (entry.kind) {
        case TarKind::SymbolicLink:
            ArcReportLine(run->report, "skipped: %s (symbolic link to %s)", entry.name.c_str(), entry.linkName.c_str());
            Note(run, ArcErrorSkippedMember);
            break;
        case TarKind::Device:
        case TarKind::Fifo:
            ArcReportLine(run->report, "skipped: %s (device or pipe)", entry.name.c_str());
            Note(run, ArcErrorSkippedMember);
            break;
        case TarKind::Sparse:
            ArcReportLine(run->report, "error: %s: sparse members are not supported", entry.name.c_str());
            Note(run, ArcErrorMethod);
            break;
        default: break;
    }
}

void ReportDamage(ExtractRun* run, const TarReader& reader, TarNext next) {
    ArcReportLine(run->report, "error: the archive is damaged: %s", reader.problem.c_str());
    Note(run, next == TarNext::ReadError ? ArcErrorArchiveOpen : ArcErrorHeaderBroken);
}

void FormatModeText(const TarEntry& entry, char* text) {
    static const char kinds[] = "-dhlcps";
    int kind = entry.kind == TarKind::Folder         ? 1
               : entry.kind == TarKind::HardLink     ? 2
               : entry.kind == TarKind::SymbolicLink ? 3
               : entry.kind == TarKind::Device       ? 4
               : entry.kind == TarKind::Fifo         ? 5
               : entry.kind == TarKind::Sparse       ? 6
                                                     : 0;
    text[0] = kinds[kind];
    const char letters[] = "rwxrwxrwx";
    for (int i = 0; i < 9; ++i) text[1 + i] = (entry.mode & (0400u >> i)) ? letters[i] : '-';
    text[10] = 0;
}

}  // namespace

int TarExtract(const ArcCommand& command, const TarExtractOptions& options, ArcReport* report) {
    TarReader reader;
    int error = ArcOk;
    if (!OpenArchive(command, &reader, report, &error)) return error;
    ExtractRun run;
    run.options = &options;
    run.destination = command.destination;
    run.report = report;
    ArcMemberSelection selection;
    ArcBeginSelection(&selection, command);
    bool any = false, reachedEnd = false;
    for (;;) {
        TarEntry entry;
        TarNext next = TarNextEntry(&reader, &entry);
        if (next == TarNext::End) {
            reachedEnd = true;
            break;
        }
        if (next != TarNext::Entry) {
            ReportDamage(&run, reader, next);
            break;
        }
        any = true;
        if (entry.isRoot || entry.kind == TarKind::Volume) continue;
        if (!ArcSelectMember(&selection, entry.name.c_str())) continue;
        if (!ArcProgressStep(entry.name.c_str())) break;
        if (entry.kind == TarKind::Folder) MakeFolder(&run, entry);
        else if (entry.kind == TarKind::File) {
            if (!ExtractFile(&run, &reader, entry)) break;
        } else if (entry.kind == TarKind::HardLink) ExtractHardLink(&run, entry);
        else SkipSpecial(&run, entry);
    }
    // The gzip trailer (CRC-32 and length) follows the end blocks: a mismatch
    // there means the members just written may not be what was stored.
    if (reachedEnd && TarDrain(&reader.input) != TarReadStatus::Ok) {
        ArcReportLine(report, "error: the archive is damaged: %s", reader.input.problem.c_str());
        Note(&run, ArcErrorCrc);
    }
    if (!any && !reader.sawEndBlock && run.result == ArcOk) {
        ArcReportLine(report, "error: %s is not a tar archive", command.archive.c_str());
        Note(&run, ArcErrorNotArchive);
    }
    if (ArcRestoreFolderTimes(&run.folderTimes) > 0)
        ArcReportLine(report, "warning: the time of some folders could not be set");
    ArcReportUnmatched(selection, run.report, &run.result);
    TarCloseReader(&reader);
    return run.result;
}

int TarListContents(const ArcCommand& command, bool verbose, ArcReport* report) {
    TarReader reader;
    int error = ArcOk;
    if (!OpenArchive(command, &reader, report, &error)) return error;
    ExtractRun run;
    run.report = report;
    ArcMemberSelection selection;
    ArcBeginSelection(&selection, command);
    for (;;) {
        TarEntry entry;
        TarNext next = TarNextEntry(&reader, &entry);
        if (next == TarNext::End) break;
        if (next != TarNext::Entry) {
            ReportDamage(&run, reader, next);
            break;
        }
        if (entry.isRoot || entry.kind == TarKind::Volume) continue;
        if (!ArcSelectMember(&selection, entry.name.c_str())) continue;
        std::string link = entry.kind == TarKind::SymbolicLink ? " -> " + entry.linkName
                           : entry.kind == TarKind::HardLink   ? " link to " + entry.linkName
                                                               : "";
        if (!verbose) {
            ArcReportLine(report, "%s%s", entry.name.c_str(), link.c_str());
            continue;
        }
        char mode[11];
        FormatModeText(entry, mode);
        FILETIME modified = ArcUnixTimeToFileTime(entry.mtime);
        SYSTEMTIME utc = {}, local = {};
        FileTimeToSystemTime(&modified, &utc);
        SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
        ArcReportLine(report, "%s %12llu %04u-%02u-%02u %02u:%02u %s%s", mode,
                      static_cast<unsigned long long>(entry.size), local.wYear, local.wMonth, local.wDay, local.wHour,
                      local.wMinute, entry.name.c_str(), link.c_str());
    }
    ArcReportUnmatched(selection, run.report, &run.result);
    TarCloseReader(&reader);
    return run.result;
}

// Creating a cabinet (or a set of volumes). An existing cabinet named by -a is rebuilt: its
// members are decoded into a scratch file beside it and written again with the
// new files (a new file replaces the member of the same name in place).
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include "archivers/cab/cab_commands.h"
#include "archivers/cab/cab_format.h"
#include "archivers/cab/cab_lzx.h"
#include "archivers/cab/cab_member_stream.h"
#include "archivers/cab/cab_writer.h"
#include "archivers/common/dos_time.h"
#include "archivers/common/kit_text.h"
#include "archivers/common/output_file.h"
#include "archivers/common/safe_path.h"
#include "archivers/common/source_files.h"

namespace {

// Largest file a cabinet folder can hold.
constexpr uint64_t LargestFile = 0x7FFF0000u;

bool FileExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

std::string FullPath(const std::string& path) {
    char full[MAX_PATH * 2];
    DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    return length == 0 || length >= sizeof full ? path : std::string(full);
}

// The name folded for comparing: "\" for "/", ASCII letters in lower case.
std::string NameKey(const std::string& name) {
    std::string key;
    for (size_t i = 0; i < name.size();) {
        size_t step = ArcCharLength(name.c_str() + i);
        char c = name[i];
        if (step == 1 && c == '/') c = '\\';
        if (step == 1 && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        key += c;
        if (step == 2) key += name[i + 1];
        i += step;
    }
    return key;
}

// "-ms", "-mz", "-ml", "-ml:NN", "-ml[:NN]" (the brackets as callers write them).
bool ParseMethod(const ArcCommand& command, uint16_t* type, ArcReport* report) {
    *type = CabCompressionMszip;
    const char* value = ArcSwitchValue(command, "-m");
    if (!value) return true;
    char letter = static_cast<char>(value[0] | 0x20);
    if (letter == 's' && value[1] == 0) *type = CabCompressionStored;
    else if (letter == 'z' && value[1] == 0) *type = CabCompressionMszip;
    else if (letter == 'l') {
        const char* p = value + 1;
        if (*p == '[') ++p;
        if (*p == ':') ++p;
        int bits = 21;
        if (*p >= '0' && *p <= '9') {
            bits = 0;
            while (*p >= '0' && *p <= '9' && bits < 100) bits = bits * 10 + (*p++ - '0');
        }
        if (*p == ']') ++p;
        if (*p != 0 || bits < LzxMinWindowBits || bits > LzxMaxWindowBits) {
            ArcReportLine(report, "-m%s: the LZX level must be 15 to 21.", value);
            return false;
        }
        *type = CabLzxCompressionType(bits);
    } else {
        ArcReportLine(report, "-m%s: unknown compression method (-ms, -mz, -ml[:15..21]).", value);
        return false;
    }
    return true;
}

// "-v:<KB>": the largest volume; 0 when not given.
bool ParseVolumeSize(const ArcCommand& command, uint64_t* limit, ArcReport* report) {
    *limit = 0;
    const char* value = ArcSwitchValue(command, "-v");
    if (!value) return true;
    if (*value == ':') ++value;
    char* end = nullptr;
    unsigned long kilobytes = strtoul(value, &end, 10);
    // A volume holds its header and one block at least.
    if (!*value || *end != 0 || kilobytes < 64 || kilobytes > 4000000) {
        ArcReportLine(report, "-v:%s: the volume size must be 64 to 4000000 KB.", value);
        return false;
    }
    *limit = static_cast<uint64_t>(kilobytes) * 1024;
    return true;
}

uint16_t CabAttributesOf(DWORD attributes) {
    uint16_t result = 0;
    if (attributes & FILE_ATTRIBUTE_READONLY) result |= CabAttributeReadOnly;
    if (attributes & FILE_ATTRIBUTE_HIDDEN) result |= CabAttributeHidden;
    if (attributes & FILE_ATTRIBUTE_SYSTEM) result |= CabAttributeSystem;
    if (attributes & FILE_ATTRIBUTE_ARCHIVE) result |= CabAttributeArchive;
    return result;
}

// Old members decoded into the kept-data file, one after the other.
struct KeepState {
    CabArchive* archive;
    ArcFile* file;
    uint64_t written = 0;
    std::vector<CabSource>* kept;
    bool failed = false;
};

bool KeepBegin(void* context, size_t index) {
    KeepState* state = static_cast<KeepState*>(context);
    const CabMember& member = state->archive->members[index];
    CabSource source;
    source.keptOffset = state->written;
    source.name = member.name;
    source.size = member.size;
    source.date = member.date;
    source.time = member.time;
    source.attributes = member.attributes & ~CabAttributeNameIsUtf8;
    state->kept->push_back(source);
    return true;
}

void KeepWrite(void* context, size_t, const uint8_t* data, size_t size) {
    KeepState* state = static_cast<KeepState*>(context);
    if (!ArcWriteAt(state->file, state->written, data, size)) state->failed = true;
    state->written += size;
}

void KeepEnd(void* context, size_t, CabDecodeStatus status) {
    if (status != CabDecodeStatus::Ok) static_cast<KeepState*>(context)->failed = true;
}

}  // namespace

int CabAddCommand(const ArcCommand& command, ArcReport* report) {
    CabWriteOptions options;
    if (!ParseMethod(command, &options.compressionType, report) ||
        !ParseVolumeSize(command, &options.volumeLimit, report))
        return ArcErrorCommand;
    bool recurse = ArcHasSwitch(command, "-r");
    std::string archivePath = FullPath(command.archive);

    // Members of an existing cabinet are kept.
    std::vector<CabSource> kept;
    ArcFile keptFile;
    char keptPath[MAX_PATH] = {};
    if (FileExists(archivePath.c_str())) {
        CabArchive old;
        int opened = CabOpenForCommand(command, &old, report);
        if (opened != ArcOk) return opened;
        bool sound = old.damage.empty(), namesKept = true;
        for (const CabMember& member : old.members) {
            if (member.nameUnconvertible) namesKept = false;
            else if (!member.unreadable.empty()) sound = false;
        }
        int refusal = !sound ? ArcErrorHeaderBroken
                      : !namesKept ? ArcErrorUnsafeName
                      : old.volumes.size() > 1 ? ArcErrorNotSupported
                                               : ArcOk;
        if (refusal != ArcOk) {
            ArcReportLine(report, "%s; nothing was added.",
                          refusal == ArcErrorHeaderBroken ? "The archive is damaged"
                          : refusal == ArcErrorUnsafeName
                              ? "A member's UTF-8 name has characters the ANSI code page lacks and cannot be kept"
                              : "Adding to a set of cabinets is not supported");
            CabCloseArchiveFile(&old);
            return refusal;
        }
        if (!ArcMakeTemporaryBeside(archivePath.c_str(), keptPath, sizeof keptPath) ||
            !ArcCreateForWriting(&keptFile, keptPath)) {
            CabCloseArchiveFile(&old);
            ArcReportLine(report, "%s: no temporary file can be made beside the archive.", archivePath.c_str());
            return ArcErrorTemporaryFile;
        }
        std::vector<size_t> all;
        for (size_t i = 0; i < old.members.size(); ++i) all.push_back(i);
        KeepState state{&old, &keptFile, 0, &kept};
        CabDeliverMembers(&old, all, CabMemberSink{&state, KeepBegin, KeepWrite, KeepEnd});
        CabCloseArchiveFile(&old);
        if (state.failed) {
            ArcCloseFile(&keptFile);
            DeleteFileA(keptPath);
            ArcReportLine(report, "The archive's members cannot be read again; nothing was added.");
            return ArcErrorDataBroken;
        }
    } else if (!ArcCreateFoldersFor(archivePath.c_str())) {
        ArcReportLine(report, "%s: the archive's folder cannot be created.", archivePath.c_str());
        return ArcErrorFileCreate;
    }

    ArcSourceOptions sourceOptions;
    sourceOptions.recurseFolders = recurse;
    sourceOptions.includeFolders = false;  // Cabinets have no folder entries.
    sourceOptions.excluded = {archivePath};
    if (keptPath[0]) sourceOptions.excluded.push_back(keptPath);
    std::vector<ArcSourceFile> found;
    ArcCollectSources(command, sourceOptions, &found, report);

    int result = ArcOk;
    std::vector<CabSource> added;
    std::set<std::string> seen;
    for (const ArcSourceFile& file : found) {
        if (file.isFolder) continue;
        if (file.archiveName.empty() || file.archiveName.size() > CabMaxNameLength) {
            ArcReportLine(report, "%s: the name is too long for a cabinet, not added.", file.path.c_str());
            if (result == ArcOk) result = ArcErrorNameTooLong;
            continue;
        }
        if (file.size > LargestFile) {
            ArcReportLine(report, "%s: too large for a cabinet (2 GB at most), not added.", file.path.c_str());
            if (result == ArcOk) result = ArcErrorOutOfMemory;
            continue;
        }
        if (!seen.insert(NameKey(file.archiveName)).second) continue;
        CabSource source;
        source.path = file.path;
        source.name = file.archiveName;
        source.size = static_cast<uint32_t>(file.size);
        ArcFileTimeToDos(file.modified, &source.date, &source.time);
        source.attributes = CabAttributesOf(file.attributes);
        added.push_back(source);
    }
    if (added.empty()) {
        if (keptPath[0]) {
            ArcCloseFile(&keptFile);
            DeleteFileA(keptPath);
        }
        ArcReportLine(report, "Nothing to add.");
        return result != ArcOk ? result : ArcErrorNoMatch;
    }

    // Kept members in their order, each replaced in place by a new file of
    // the same name; the other new files after them.
    std::vector<CabSource> sources;
    std::set<std::string> placed;
    for (const CabSource& old : kept) {
        std::string key = NameKey(old.name);
        const CabSource* replacement = nullptr;
        for (const CabSource& source : added)
            if (NameKey(source.name) == key) replacement = &source;
        if (replacement && placed.insert(key).second) sources.push_back(*replacement);
        else if (!replacement) sources.push_back(old);
    }
    for (const CabSource& source : added)
        if (!placed.count(NameKey(source.name))) sources.push_back(source);

    options.keptData = keptPath[0] ? &keptFile : nullptr;
    std::vector<std::string> volumes;
    int written = CabWriteCabinets(archivePath, sources, options, report, &volumes);
    if (keptPath[0]) {
        ArcCloseFile(&keptFile);
        DeleteFileA(keptPath);
    }
    if (written != ArcOk) return written;
    if (volumes.size() > 1) ArcReportLine(report, "%u cabinets written.", static_cast<unsigned>(volumes.size()));
    return result;
}

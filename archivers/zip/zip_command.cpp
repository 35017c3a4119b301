#include "archivers/zip/zip_command.h"

#include <cstring>
#include <string>

#include "archivers/common/archiver_api.h"
#include "archivers/common/command_line.h"
#include "archivers/common/kit_text.h"
#include "archivers/common/report.h"
#include "archivers/common/source_files.h"
#include "archivers/zip/zip_crypto.h"
#include "archivers/zip/zip_password_dialog.h"
#include "archivers/zip/zip_writer.h"

namespace {

constexpr int DefaultLevel = 6;
const char SfxProgramName[] = "Sfx32gui.dat";

struct ZipOptions {
    bool recurse = false;
    bool includeHidden = false;
    bool verbose = false;
    bool encrypt = false;
    bool makeSfx = false;
    int level = DefaultLevel;
};

bool ParseSwitches(const ArcCommand& command, ZipOptions* options, ArcReport* report) {
    for (const std::string& value : command.switches) {
        if (value == "-r") options->recurse = true;
        else if (value == "-S") options->includeHidden = true;
        else if (value == "-v") options->verbose = true;
        else if (value == "-e") options->encrypt = true;
        else if (_stricmp(value.c_str(), "--sfx") == 0) options->makeSfx = true;
        else if (value.size() == 2 && value[1] >= '0' && value[1] <= '9') options->level = value[1] - '0';
        else {
            // A password on the command line would end up in traces and command
            // histories; this library asks for it in its own dialog instead.
            ArcReportLine(report, "error: unknown switch %s", value[1] == 'P' ? "-P" : value.c_str());
            return false;
        }
    }
    return true;
}

std::string FullPath(const std::string& path) {
    char full[MAX_PATH * 2];
    DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    return length == 0 || length >= sizeof full ? path : std::string(full);
}

// Hidden and system files, and everything below a hidden or system folder,
// stay out unless -S was given.
std::vector<ArcSourceFile> WithoutHidden(const std::vector<ArcSourceFile>& files) {
    std::vector<ArcSourceFile> kept;
    std::vector<std::string> hiddenFolders;
    for (const ArcSourceFile& file : files) {
        bool below = false;
        for (const std::string& folder : hiddenFolders)
            if (file.archiveName.size() > folder.size() && file.archiveName[folder.size()] == '\\' &&
                ArcSameName(file.archiveName.substr(0, folder.size()).c_str(), folder.c_str()))
                below = true;
        bool hidden = (file.attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
        if (hidden && file.isFolder) hiddenFolders.push_back(file.archiveName);
        if (!hidden && !below) kept.push_back(file);
    }
    return kept;
}

std::string MemberNameOf(const ArcSourceFile& file) {
    std::string name;
    for (size_t i = 0; i < file.archiveName.size();) {
        size_t step = ArcCharLength(file.archiveName.c_str() + i);
        if (step == 1 && file.archiveName[i] == '\\') name += '/';
        else name.append(file.archiveName, i, step);
        i += step;
    }
    if (file.isFolder) name += '/';
    return name;
}

struct ReportContext {
    ArcReport* report;
    bool verbose;
    size_t count;
};

void ReportWritten(void* context, const ZipWrittenMember& member) {
    ReportContext* state = static_cast<ReportContext*>(context);
    ++state->count;
    if (!state->verbose) return;
    const char* action = member.replaced ? "updating" : "  adding";
    if (member.method == 8 && member.uncompressedSize > 0) {
        uint64_t saved = member.compressedSize >= member.uncompressedSize
                             ? 0
                             : (member.uncompressedSize - member.compressedSize) * 100 / member.uncompressedSize;
        ArcReportLine(state->report, "%s: %s (deflated %u%%)", action, member.name, static_cast<unsigned>(saved));
    } else {
        ArcReportLine(state->report, "%s: %s (stored 0%%)", action, member.name);
    }
}

// The self-extracting program: Sfx32gui.dat beside this library, else where
// the system's file search finds it.
bool FindSfxProgram(std::string* path) {
    char module[MAX_PATH];
    HMODULE self = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&FindSfxProgram), &self);
    DWORD length = GetModuleFileNameA(self, module, sizeof module);
    if (length > 0 && length < sizeof module) {
        std::string beside(module, length);
        size_t cut = std::string::npos;
        for (size_t i = 0; i < beside.size();) {
            size_t step = ArcCharLength(beside.c_str() + i);
            if (step == 1 && beside[i] == '\\') cut = i;
            i += step;
        }
        if (cut != std::string::npos) {
            beside = beside.substr(0, cut + 1) + SfxProgramName;
            DWORD attributes = GetFileAttributesA(beside.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                *path = beside;
                return true;
            }
        }
    }
    char found[MAX_PATH];
    DWORD foundLength = SearchPathA(nullptr, SfxProgramName, nullptr, sizeof found, found, nullptr);
    if (foundLength == 0 || foundLength >= sizeof found) return false;
    *path = found;
    return true;
}

// The archive's name with its extension replaced by "exe" (appended when the
// file name has no point).
std::string ProgramNameFor(const std::string& archive) {
    size_t namePart = 0, point = std::string::npos;
    for (size_t i = 0; i < archive.size();) {
        size_t step = ArcCharLength(archive.c_str() + i);
        if (step == 1 && (archive[i] == '\\' || archive[i] == '/' || archive[i] == ':')) {
            namePart = i + 1;
            point = std::string::npos;
        } else if (step == 1 && archive[i] == '.') {
            point = i;
        }
        i += step;
    }
    if (point == std::string::npos || point < namePart) return archive + ".exe";
    return archive.substr(0, point) + ".exe";
}

int MakeSelfExtracting(const ArcCommand& command, ArcReport* report) {
    std::string stub;
    if (!FindSfxProgram(&stub)) {
        ArcReportLine(report, "error: the self-extracting program %s was not found", SfxProgramName);
        return ArcErrorNotSupported;
    }
    std::string program = ProgramNameFor(command.archive);
    std::string detail;
    if (!WriteSelfExtracting(command.archive.c_str(), stub.c_str(), program.c_str(), &detail)) {
        ArcReportLine(report, "error: %s: %s", command.archive.c_str(), detail.c_str());
        return GetFileAttributesA(command.archive.c_str()) == INVALID_FILE_ATTRIBUTES ? ArcErrorArchiveOpen
                                                                                         : ArcErrorTemporaryFile;
    }
    ArcReportLine(report, "self-extracting program: %s", program.c_str());
    return ArcOk;
}

}  // namespace

int ZipRunCommand(HWND owner, const char* commandLine, char* output, DWORD outputSize) {
    ArcReport report;
    ArcBeginReport(&report, output, outputSize);
    ArcCommand command;
    std::string error;
    if (!ArcParseCommand(commandLine, ArcCommandSyntax::SwitchesOnly, &command, &error)) {
        ArcReportLine(&report, "error: %s", error.c_str());
        return ArcErrorCommand;
    }
    ZipOptions options;
    if (!ParseSwitches(command, &options, &report)) return ArcErrorCommand;
    if (options.makeSfx) return MakeSelfExtracting(command, &report);

    // A destination-like word after the archive is a folder to add, not a destination.
    if (!command.destination.empty()) {
        command.members.insert(command.members.begin(), command.destination);
        command.destination.clear();
        command.allMembers = false;
    }
    ArcSourceOptions sourceOptions;
    sourceOptions.recurseFolders = options.recurse;
    sourceOptions.includeFolders = true;
    sourceOptions.excluded.push_back(FullPath(command.archive));
    std::vector<ArcSourceFile> files;
    if (!ArcCollectSources(command, sourceOptions, &files, &report)) {
        ArcReportLine(&report, "error: nothing to add");
        return ArcErrorNoMatch;
    }
    if (!options.includeHidden) files = WithoutHidden(files);
    std::vector<ZipSource> sources;
    for (const ArcSourceFile& file : files) {
        ZipSource source;
        source.path = file.path;
        source.name = MemberNameOf(file);
        source.isFolder = file.isFolder;
        sources.push_back(source);
    }
    if (sources.empty()) {
        ArcReportLine(&report, "error: nothing to add");
        return ArcErrorNoMatch;
    }

    char password[ZipPasswordCapacity] = {};
    ZipWriteOptions writeOptions;
    writeOptions.level = options.level;
    if (options.encrypt) {
        // Without the password nothing is written: an archive the user wanted
        // encrypted must not appear unencrypted.
        if (!AskZipPassword(owner, ZipPasswordPurpose::Encrypt, nullptr, password, sizeof password)) {
            ArcReportLine(&report, "cancelled: no password given, nothing added");
            return ArcErrorPassword;
        }
        writeOptions.password = password;
    }
    ReportContext context = {&report, options.verbose, 0};
    ZipWriteResult result = WriteZipArchive(command.archive.c_str(), sources, writeOptions, ReportWritten, &context,
                                            &error);
    WipeSecret(password, sizeof password);
    if (result != ZipWriteResult::Ok) {
        ArcReportLine(&report, "error: %s: %s (the archive is unchanged)", command.archive.c_str(), error.c_str());
        if (result == ZipWriteResult::SourceFailed) return ArcErrorSourceOpen;
        if (result == ZipWriteResult::ArchiveUnusable) return ArcErrorNotArchive;
        return ArcErrorTemporaryFile;
    }
    ArcReportLine(&report, "%u file(s) added to %s", static_cast<unsigned>(context.count), command.archive.c_str());
    return ArcOk;
}

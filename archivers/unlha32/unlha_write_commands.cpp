// Commands that write: add, delete and making a self-extracting program. Every
// one writes a new file beside its target and swaps it in only when complete;
// on any failure the old file stays as it was.
#include <cstring>
#include <set>

#include "archivers/common/kit_text.h"
#include "archivers/common/member_match.h"
#include "archivers/common/output_file.h"
#include "archivers/common/progress_window.h"
#include "archivers/common/safe_path.h"
#include "archivers/common/source_files.h"
#include "archivers/unlha32/lzh_writer.h"
#include "archivers/unlha32/unlha_commands.h"
#include "archivers/unlha32/unlha_sfx_stub.h"

namespace {

bool FileExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

std::string FullPath(const std::string& path) {
    char full[MAX_PATH * 2];
    DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    return length == 0 || length >= sizeof full ? path : std::string(full);
}

// The member's raw bytes, header and data, copied unchanged.
bool CopyMember(const LzhArchive& archive, const LzhMemberHeader& member, LzhFileWriter* writer) {
    if (!LzhFlushWriter(writer)) return false;
    uint64_t size = member.headerSize + member.compressedSize;
    if (!LzhCopyBytes(archive.file, member.headerOffset, size, writer->file)) {
        writer->failed = true;
        return false;
    }
    writer->position += size;
    return true;
}

bool CopyStub(const LzhArchive& archive, LzhFileWriter* writer) {
    if (archive.start == 0) return true;
    if (!LzhTruncateAt(writer, 0) || !LzhFlushWriter(writer) ||
        !LzhCopyBytes(archive.file, 0, archive.start, writer->file)) {
        writer->failed = true;
        return false;
    }
    writer->position = archive.start;
    return true;
}

bool WriteEndMark(LzhFileWriter* writer) {
    uint8_t end = 0;
    return LzhWriteBytes(writer, &end, 1);
}

// The stored name with "\" separators, folded for comparing names.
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
    while (ArcEndsWithSeparator(key.c_str())) key.pop_back();
    return key;
}

std::string LastComponent(const std::string& name) {
    size_t cut = 0;
    for (size_t i = 0; i < name.size();) {
        size_t step = ArcCharLength(name.c_str() + i);
        if (step == 1 && ArcIsSeparator(name[i])) cut = i + 1;
        i += step;
    }
    return name.substr(cut);
}

// Swaps the finished temporary file in, or removes it.
int Complete(LzhFileWriter* writer, const char* temporary, const char* target, bool ok, int failure,
             ArcReport* report) {
    if (!ok) {
        LzhAbandonWriter(writer);
        DeleteFileA(temporary);
        return failure;
    }
    if (!LzhFinishWriter(writer)) {
        DeleteFileA(temporary);
        ArcReportLine(report, "%s: the new archive cannot be written.", target);
        return ArcErrorFileWrite;
    }
    if (!ArcReplaceWithTemporary(temporary, target)) {
        DeleteFileA(temporary);
        ArcReportLine(report, "%s: the new archive cannot replace the old one.", target);
        return ArcErrorTemporaryFile;
    }
    return ArcOk;
}

}  // namespace

int UnlhaAdd(const ArcCommand& command, ArcReport* report) {
    char methodLetter = '2';
    if (const char* value = ArcSwitchValue(command, "-jm")) methodLetter = value[0];
    std::vector<LzhMethod> methods;
    if (!LzhMethodsForSwitch(methodLetter, &methods)) {
        ArcReportLine(report, "-jm%c: unknown compression method.", methodLetter);
        return ArcErrorCommand;
    }
    bool keepFolders = !ArcHasSwitch(command, "-x0");
    bool keepAttributes = ArcHasSwitch(command, "-a1") || ArcHasSwitch(command, "-a");
    bool recurse = !ArcHasSwitch(command, "-r0") && (ArcSwitchValue(command, "-r") != nullptr);

    std::string archivePath = FullPath(command.archive);
    LzhArchive old;
    bool haveOld = FileExists(archivePath.c_str());
    if (haveOld) {
        int opened = UnlhaOpenForCommand(command, &old, report);
        if (opened != ArcOk) return opened;
        if (!old.damage.empty()) {
            ArcReportLine(report, "The archive is damaged (%s); nothing was added.", old.damage.c_str());
            LzhCloseArchiveFile(&old);
            return ArcErrorHeaderBroken;
        }
    } else if (!ArcCreateFoldersFor(archivePath.c_str())) {
        ArcReportLine(report, "%s: the archive's folder cannot be created.", archivePath.c_str());
        return ArcErrorFileCreate;
    }

    char temporary[MAX_PATH];
    if (!ArcMakeTemporaryBeside(archivePath.c_str(), temporary, sizeof temporary)) {
        ArcReportLine(report, "%s: no temporary file can be made beside the archive.", archivePath.c_str());
        if (haveOld) LzhCloseArchiveFile(&old);
        return ArcErrorTemporaryFile;
    }
    ArcSourceOptions options;
    options.recurseFolders = recurse;
    options.includeFolders = keepFolders;
    options.excluded = {archivePath, temporary};
    std::vector<ArcSourceFile> sources;
    ArcCollectSources(command, options, &sources, report);

    // The stored names, each once; later duplicates are left out.
    std::vector<std::string> storedNames;
    std::set<std::string> seen;
    std::vector<ArcSourceFile> kept;
    for (const ArcSourceFile& source : sources) {
        std::string stored = keepFolders ? source.archiveName : LastComponent(source.archiveName);
        if (stored.empty() || !seen.insert(NameKey(stored)).second) continue;
        kept.push_back(source);
        storedNames.push_back(stored);
    }
    if (kept.empty()) {
        ArcReportLine(report, "Nothing to add.");
        DeleteFileA(temporary);
        if (haveOld) LzhCloseArchiveFile(&old);
        return ArcErrorNoMatch;
    }

    LzhFileWriter writer;
    if (!LzhBeginWriter(&writer, temporary)) {
        DeleteFileA(temporary);
        if (haveOld) LzhCloseArchiveFile(&old);
        return ArcErrorTemporaryFile;
    }
    int result = ArcOk;
    bool ok = true;
    std::vector<bool> written(kept.size(), false);
    ArcSetProgressTotal(kept.size());
    auto addOne = [&](size_t index, const LzhMemberHeader* replaced) -> bool {
        if (!ArcProgressStep(storedNames[index].c_str())) return false;  // Stopped: the old archive stays.
        std::string method;
        LzhAddStatus status =
            LzhWriteMember(&writer, kept[index], storedNames[index], methods, keepAttributes, &method);
        written[index] = true;
        if (status == LzhAddStatus::WriteError) {
            ArcReportLine(report, "%s: the archive cannot be written (disk full?).", storedNames[index].c_str());
            return false;
        }
        if (status == LzhAddStatus::SourceError) {
            ArcReportLine(report, "%s: cannot be read, not added.", kept[index].path.c_str());
            if (result == ArcOk) result = ArcErrorSourceOpen;
            // The member it was to replace stays as it was.
            return replaced ? CopyMember(old, *replaced, &writer) : true;
        }
        ArcReportLine(report, "%s  %s", method.c_str(), storedNames[index].c_str());
        return true;
    };

    if (haveOld) {
        ok = CopyStub(old, &writer);
        std::vector<std::string> keys;
        for (const std::string& name : storedNames) keys.push_back(NameKey(name));
        for (size_t m = 0; ok && m < old.members.size(); ++m) {
            const LzhMemberHeader& member = old.members[m];
            std::string key = NameKey(member.name);
            size_t match = kept.size();
            for (size_t i = 0; i < keys.size(); ++i)
                if (!written[i] && keys[i] == key) match = i;
            ok = match < kept.size() ? addOne(match, &member) : CopyMember(old, member, &writer);
        }
    }
    for (size_t i = 0; ok && i < kept.size(); ++i)
        if (!written[i]) ok = addOne(i, nullptr);
    ok = ok && WriteEndMark(&writer);
    if (haveOld) LzhCloseArchiveFile(&old);
    int completed = Complete(&writer, temporary, archivePath.c_str(), ok, ArcErrorFileWrite, report);
    return completed != ArcOk ? completed : result;
}

int UnlhaDelete(const ArcCommand& command, ArcReport* report) {
    if (command.allMembers && command.members.empty()) {
        // "d archive" alone would empty the archive: a member list is required.
        ArcReportLine(report, "No members named for deletion.");
        return ArcErrorCommand;
    }
    LzhArchive archive;
    int result = UnlhaOpenForCommand(command, &archive, report);
    if (result != ArcOk) return result;
    if (!archive.damage.empty()) {
        ArcReportLine(report, "The archive is damaged (%s); nothing was deleted.", archive.damage.c_str());
        LzhCloseArchiveFile(&archive);
        return ArcErrorHeaderBroken;
    }
    std::string archivePath = FullPath(command.archive);
    ArcMemberSelection selection;
    ArcBeginSelection(&selection, command);
    std::vector<bool> remove(archive.members.size());
    size_t removed = 0;
    for (size_t i = 0; i < archive.members.size(); ++i) {
        remove[i] = ArcSelectMember(&selection, UnlhaDisplayName(archive.members[i]).c_str());
        if (remove[i]) ++removed;
    }
    for (size_t i = 0; i < selection.used.size(); ++i)
        if (!selection.used[i]) ArcReportLine(report, "%s: no such member", command.members[i].c_str());
    if (removed == 0) {
        LzhCloseArchiveFile(&archive);
        ArcReportLine(report, "Nothing deleted.");
        return ArcErrorNoMatch;
    }
    char temporary[MAX_PATH];
    LzhFileWriter writer;
    if (!ArcMakeTemporaryBeside(archivePath.c_str(), temporary, sizeof temporary) ||
        !LzhBeginWriter(&writer, temporary)) {
        LzhCloseArchiveFile(&archive);
        ArcReportLine(report, "%s: no temporary file can be made beside the archive.", archivePath.c_str());
        return ArcErrorTemporaryFile;
    }
    bool ok = CopyStub(archive, &writer);
    for (size_t i = 0; ok && i < archive.members.size(); ++i) {
        if (remove[i]) ArcReportLine(report, "%s  deleted", UnlhaDisplayName(archive.members[i]).c_str());
        else ok = CopyMember(archive, archive.members[i], &writer);
    }
    ok = ok && WriteEndMark(&writer);
    LzhCloseArchiveFile(&archive);
    int completed = Complete(&writer, temporary, archivePath.c_str(), ok, ArcErrorFileWrite, report);
    if (completed != ArcOk) return completed;
    for (size_t i = 0; i < selection.used.size(); ++i)
        if (!selection.used[i]) return ArcErrorNoMatch;
    return ArcOk;
}

int UnlhaMakeSfx(const ArcCommand& command, ArcReport* report) {
    LzhArchive archive;
    int result = UnlhaOpenForCommand(command, &archive, report);
    if (result != ArcOk) return result;
    if (!archive.damage.empty()) {
        ArcReportLine(report, "The archive is damaged (%s).", archive.damage.c_str());
        LzhCloseArchiveFile(&archive);
        return ArcErrorHeaderBroken;
    }
    std::vector<uint8_t> stub;
    if (!UnlhaLoadSfxStub(&stub)) {
        LzhCloseArchiveFile(&archive);
        ArcReportLine(report, "The self-extracting program is missing from the library.");
        return ArcErrorNotSupported;
    }
    // The program: <destination folder><archive name without extension>.exe;
    // without a destination, beside the archive.
    std::string archivePath = FullPath(command.archive);
    std::string base = LastComponent(archivePath);
    size_t point = std::string::npos;
    for (size_t i = 0; i < base.size();) {
        size_t step = ArcCharLength(base.c_str() + i);
        if (step == 1 && base[i] == '.') point = i;
        i += step;
    }
    if (point != std::string::npos && point > 0) base.erase(point);
    char folder[MAX_PATH];
    std::string given = command.destination.empty()
                            ? archivePath.substr(0, archivePath.size() - LastComponent(archivePath).size())
                            : command.destination;
    if (!ArcFullFolderPath(given.c_str(), folder, sizeof folder) || !ArcCreateFoldersFor(folder)) {
        LzhCloseArchiveFile(&archive);
        ArcReportLine(report, "%s: the folder cannot be created.", given.c_str());
        return ArcErrorFileCreate;
    }
    std::string program = std::string(folder) + base + ".exe";
    if (program.size() >= MAX_PATH) {
        LzhCloseArchiveFile(&archive);
        ArcReportLine(report, "%s: the path is too long.", program.c_str());
        return ArcErrorNameTooLong;
    }
    char temporary[MAX_PATH];
    LzhFileWriter writer;
    if (!ArcMakeTemporaryBeside(program.c_str(), temporary, sizeof temporary) ||
        !LzhBeginWriter(&writer, temporary)) {
        LzhCloseArchiveFile(&archive);
        ArcReportLine(report, "%s: cannot be created.", program.c_str());
        return ArcErrorFileCreate;
    }
    bool ok = LzhWriteBytes(&writer, stub.data(), stub.size());
    for (size_t i = 0; ok && i < archive.members.size(); ++i) ok = CopyMember(archive, archive.members[i], &writer);
    ok = ok && WriteEndMark(&writer);
    LzhCloseArchiveFile(&archive);
    result = Complete(&writer, temporary, program.c_str(), ok, ArcErrorFileWrite, report);
    if (result == ArcOk) ArcReportLine(report, "%s: self-extracting program made.", program.c_str());
    return result;
}

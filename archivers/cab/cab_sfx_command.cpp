// -f "<archive>" "<folder>\": writes <folder><archive name>.exe, the
// self-extracting program followed by the cabinet, beside which the other
// cabinets of a set must stay. Written beside its final name and swapped in
// only when complete.
#include <windows.h>

#include <algorithm>

#include "archivers/cab/cab_commands.h"
#include "archivers/cab/cab_sfx_stub.h"
#include "archivers/common/kit_text.h"
#include "archivers/common/output_file.h"
#include "archivers/common/safe_path.h"

namespace {

std::string FullPath(const std::string& path) {
    char full[MAX_PATH * 2];
    DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    return length == 0 || length >= sizeof full ? path : std::string(full);
}

// The file name without its extension, and the folder part.
void SplitName(const std::string& path, std::string* folder, std::string* base) {
    size_t cut = 0, point = std::string::npos;
    for (size_t i = 0; i < path.size();) {
        size_t step = ArcCharLength(path.c_str() + i);
        if (step == 1 && ArcIsSeparator(path[i])) {
            cut = i + 1;
            point = std::string::npos;
        } else if (step == 1 && path[i] == '.') {
            point = i;
        }
        i += step;
    }
    *folder = path.substr(0, cut);
    *base = path.substr(cut, point == std::string::npos || point == cut ? std::string::npos : point - cut);
}

}  // namespace

int CabMakeSfxCommand(const ArcCommand& command, ArcReport* report) {
    CabArchive archive;
    int result = CabOpenForCommand(command, &archive, report);
    if (result != ArcOk) return result;
    if (!archive.damage.empty()) {
        ArcReportLine(report, "The archive is damaged (%s).", archive.damage.c_str());
        CabCloseArchiveFile(&archive);
        return ArcErrorHeaderBroken;
    }
    std::vector<uint8_t> stub;
    if (!CabLoadSfxStub(&stub)) {
        CabCloseArchiveFile(&archive);
        ArcReportLine(report, "The self-extracting program is missing from the library.");
        return ArcErrorNotSupported;
    }
    std::string archivePath = FullPath(command.archive), archiveFolder, base;
    SplitName(archivePath, &archiveFolder, &base);
    std::string given = command.destination.empty() ? archiveFolder : command.destination;
    char folder[MAX_PATH];
    if (!ArcFullFolderPath(given.c_str(), folder, sizeof folder) || !ArcCreateFoldersFor(folder)) {
        CabCloseArchiveFile(&archive);
        ArcReportLine(report, "%s: the folder cannot be created.", given.c_str());
        return ArcErrorFileCreate;
    }
    std::string program = std::string(folder) + base + ".exe";
    char temporary[MAX_PATH];
    ArcFile out;
    if (program.size() >= MAX_PATH || !ArcMakeTemporaryBeside(program.c_str(), temporary, sizeof temporary) ||
        !ArcCreateForWriting(&out, temporary)) {
        CabCloseArchiveFile(&archive);
        ArcReportLine(report, "%s: cannot be created.", program.c_str());
        return ArcErrorFileCreate;
    }
    // The cabinet is copied as it is: its offsets count from its own start.
    CabVolume* volume = archive.volumes[0].get();
    bool ok = ArcWriteAll(&out, stub.data(), stub.size());
    std::vector<uint8_t> buffer(1 << 16);
    for (uint64_t copied = 0; ok && copied < volume->size;) {
        size_t chunk = static_cast<size_t>(std::min<uint64_t>(buffer.size(), volume->size - copied));
        ok = ArcReadAt(&volume->file, volume->start + copied, buffer.data(), chunk) &&
             ArcWriteAll(&out, buffer.data(), chunk);
        copied += chunk;
    }
    ArcCloseFile(&out);
    CabCloseArchiveFile(&archive);
    if (!ok || !ArcReplaceWithTemporary(temporary, program.c_str())) {
        DeleteFileA(temporary);
        ArcReportLine(report, "%s: cannot be written.", program.c_str());
        return ArcErrorFileWrite;
    }
    ArcReportLine(report, "%s: self-extracting program made.", program.c_str());
    return ArcOk;
}

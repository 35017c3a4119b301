// -f "<archive>" "<folder>\": writes <folder><archive name>.exe, the
// self-extracting program followed by the cabinet, beside which the other
// cabinets of a set must stay. Written beside its final name and swapped in
// only when complete.
#include <windows.h>

#include <algorithm>

#include "archivers/cab/cab_commands.h"
#include "archivers/common/source_files.h"
#include "archivers/common/sfx_stub.h"
#include "archivers/common/kit_text.h"
#include "archivers/common/output_file.h"
#include "archivers/common/safe_path.h"

int CabMakeSfxCommand(const ArcCommand& command, ArcReport* report) {
    CabArchive archive;
    int result = CabOpenForCommand(command, &archive, report);
    if (result != ArcOk) return result;
    std::vector<uint8_t> stub;
    std::string program;
    result = ArcBeginSfx(command, archive.damage, &stub, &program, report);
    if (result != ArcOk) {
        CabCloseArchiveFile(&archive);
        return result;
    }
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

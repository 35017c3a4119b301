#include "archivers/common/sfx_stub.h"

#include <windows.h>

#include "archivers/common/archiver_api.h"
#include "archivers/common/command_line.h"
#include "archivers/common/kit_text.h"
#include "archivers/common/report.h"
#include "archivers/common/safe_path.h"
#include "archivers/common/source_files.h"

bool ArcLoadSfxStub(std::vector<uint8_t>* stub) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&ArcLoadSfxStub), &module))
        return false;
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(ARC_SFX_RESOURCE_NAME), MAKEINTRESOURCEA(ARC_SFX_RESOURCE_TYPE));
    if (!found) return false;
    DWORD size = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data || size < 64) return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    stub->assign(bytes, bytes + size);
    return true;
}

int ArcBeginSfx(const ArcCommand& command, const std::string& damage, std::vector<uint8_t>* stub,
                std::string* program, ArcReport* report) {
    if (!damage.empty()) {
        ArcReportLine(report, "The archive is damaged (%s).", damage.c_str());
        return ArcErrorHeaderBroken;
    }
    if (!ArcLoadSfxStub(stub)) {
        ArcReportLine(report, "The self-extracting program is missing from the library.");
        return ArcErrorNotSupported;
    }
    std::string archiveFolder, base;
    ArcSplitPath(ArcFullPath(command.archive), &archiveFolder, &base);
    std::string given = command.destination.empty() ? archiveFolder : command.destination;
    char folder[MAX_PATH];
    if (!ArcFullFolderPath(given.c_str(), folder, sizeof folder) || !ArcCreateFoldersFor(folder)) {
        ArcReportLine(report, "%s: the folder cannot be created.", given.c_str());
        return ArcErrorFileCreate;
    }
    *program = std::string(folder) + base + ".exe";
    return ArcOk;
}

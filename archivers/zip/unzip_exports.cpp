// The exports of unzip32.dll (prefix UnZip), each traced when ARCHIVER_TRACE
// names a file; the kit's export functions do the tracing and stop exceptions.
#include <windows.h>

#include <string>

#include "archivers/common/exports.h"
#include "archivers/common/progress_window.h"
#include "archivers/zip/unzip_command.h"
#include "archivers/zip/zip_listing.h"

namespace {

// Version 1.00 in the Common Archiver API form (shown as "1.00").
constexpr WORD UnZipVersion = 100;

int RunCommand(HWND owner, const char* commandLine, char* output, DWORD outputSize) {
    ArcBeginProgress(owner, "解凍しています");
    return ArcEndProgress(UnZipRunCommand(owner, commandLine, output, outputSize), nullptr);
}

ArcListing* MakeListing(HWND, const char* archivePath) {
    ZipDirectory directory;
    std::string detail;
    if (ReadZipDirectory(archivePath, &directory, &detail) != ZipStatus::Ok) return nullptr;
    ArcListing* listing = new ArcListing;
    listing->members.reserve(directory.members.size());
    for (const ZipMember& member : directory.members) listing->members.push_back(ListedMember(member));
    return listing;
}

}  // namespace

extern "C" int WINAPI UnZip(HWND owner, LPCSTR commandLine, LPSTR output, DWORD outputSize) {
    return ArcExportCommand("UnZip", owner, commandLine, output, outputSize, nullptr, RunCommand);
}

ARC_VERSION_EXPORT(UnZip, UnZipVersion)
ARC_ARCHIVE_EXPORTS(UnZip, UnZipCheck, MakeListing)

// The exports of unzip32.dll (prefix UnZip), each traced when ARCHIVER_TRACE
// names a file; the kit's export functions do the tracing and stop exceptions.
#include <windows.h>

#include <string>

#include "archivers/common/exports.h"
#include "archivers/common/listing_cache.h"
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

// The basic check that comes before a listing has read the directory and kept
// its listing for it.
ArcListing* MakeListing(HWND, const char* archivePath) {
    ArcFileKey key;
    if (ArcFileKeyOf(archivePath, &key)) {
        if (ArcListing* kept = ArcTakeListing(key)) return kept;
    }
    ZipDirectory directory;
    std::string detail;
    if (ReadZipDirectory(archivePath, &directory, &detail) != ZipStatus::Ok) return nullptr;
    return ZipListingOf(directory);
}

}  // namespace

ARC_COMMAND_EXPORT(UnZip, nullptr, RunCommand)

ARC_VERSION_EXPORT(UnZip, UnZipVersion)
ARC_ARCHIVE_EXPORTS(UnZip, UnZipCheck, MakeListing)

#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "archivers/zip/zip_directory.h"

// One file or folder to put into an archive.
struct ZipSource {
    std::string path;  // Where it is on disk (relative to the current folder or full).
    std::string name;  // Member name: '/' separators, ANSI; a folder's name ends with '/'.
    // The real path to open, and the real member name in UTF-8 when `name`
    // had to show "_" for characters the code page cannot spell (it goes into
    // the Unicode path field); both may be empty.
    std::wstring widePath;
    std::string utf8Name;
    bool isFolder = false;
};

struct ZipWriteOptions {
    int level = 6;                   // 0 stores, 1 to 9 deflate.
    const char* password = nullptr;  // Traditional encryption when not null.
    // Threads compressing members at once (0: one per processor). The archive's
    // bytes are the same whatever the number.
    unsigned threads = 0;
};

// What became of one source, for the report.
struct ZipWrittenMember {
    const char* name;
    uint16_t method;
    uint64_t uncompressedSize;
    uint64_t compressedSize;
    bool replaced;  // A member of the same name was in the archive before.
};
typedef void (*ZipWriteReport)(void* context, const ZipWrittenMember& member);

// Creates the archive, or adds to an existing one, replacing members of the same
// name (compared without regard to ASCII case). The new archive is written beside
// the old one and swapped in only when complete, so any failure leaves the old
// archive as it was. Members over 4 GB and archives over 4 GB get ZIP64 records.
enum class ZipWriteResult {
    Ok,
    SourceFailed,      // A file to add could not be read.
    ArchiveUnusable,   // The existing file is not a ZIP archive that can be read.
    WriteFailed,       // The new archive could not be written or swapped in.
};

ZipWriteResult WriteZipArchive(const char* archivePath, const std::vector<ZipSource>& sources,
                     const ZipWriteOptions& options, ZipWriteReport report, void* context,
                     std::string* detail);

// Folds ASCII letters and turns '\' into '/', stepping over Shift-JIS pairs, so
// that two spellings of one member name compare equal.
std::string FoldMemberName(const std::string& name);

// Writes `programPath`: the self-extracting program `stubPath` followed by the
// members of the archive, with every offset moved by the program's size so that
// any unzip reads the result as an archive.
bool WriteSelfExtracting(const char* archivePath, const char* stubPath, const char* programPath,
                         std::string* detail);

#pragma once
// Walking the members of a tar archive (ustar, GNU, pax; plain or gzip) in
// stream order. Extended headers (GNU long names and link names, pax records)
// are folded into the member they announce; global pax headers are passed over.
#include <cstdint>
#include <string>

#include "archivers/tar/tar_input.h"

enum class TarKind {
    File,
    Folder,
    HardLink,
    SymbolicLink,
    Device,   // Character or block device.
    Fifo,
    Sparse,   // GNU sparse member: its data is not the file as it is.
    Volume,   // Volume label or multi-volume continuation: no file.
};

struct TarEntry {
    // The listing form of the stored name (see archivers/common/member_name.h)
    // with "/" separators, leading "./" removed; folders end with "/".
    std::string name;
    std::wstring wideName;           // The real name, under which the member is extracted.
    std::string linkName;            // Listing form of the link target.
    bool isRoot = false;             // "./" or ".": the archive's own top folder.
    TarKind kind = TarKind::File;
    char type = '0';
    uint64_t size = 0;               // Bytes of data that follow the header.
    int64_t mtime = 0;               // Unix time.
    uint32_t mode = 0;
    uint64_t headerOffset = 0;       // Where the first header of the member begins in the stream.
};

enum class TarNext {
    Entry,
    End,       // The end blocks, or the end of the stream at a header boundary.
    Damaged,   // problem says why.
    ReadError,
};

struct TarReader {
    TarInput input;
    uint64_t dataLeft = 0;  // Unread data of the current member.
    uint64_t padding = 0;   // Zero bytes after it up to the next block.
    bool sawEndBlock = false;  // The walk ended at a zero block (not at the end of the stream).
    std::string problem;
};

// Opens the archive. False when it cannot be opened or its compression cannot
// be read (problem says which).
bool TarOpenReader(TarReader* reader, const char* path);
void TarCloseReader(TarReader* reader);

// The next member; the unread data of the previous one is passed over first.
TarNext TarNextEntry(TarReader* reader, TarEntry* entry);
// Reads up to `length` bytes of the current member's data; *got 0 at its end.
TarReadStatus TarReadData(TarReader* reader, void* buffer, size_t length, size_t* got);
// Passes over the rest of the current member's data.
TarReadStatus TarSkipData(TarReader* reader);

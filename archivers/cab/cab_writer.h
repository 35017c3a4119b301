#pragma once
// Writing a new cabinet, or a set of cabinets of a given size, from files on
// disk (or from members of an older cabinet kept in a scratch file). All files
// go into one folder as long as the format's 2 GB folder limit allows. In a
// set, a folder continues into the next cabinet where a file spans the
// boundary (the file is listed in both, flagged as continued, and the block at
// the boundary is split between the two cabinets); where a file ends exactly
// on the boundary the next cabinet starts a new folder. Every cabinet holds at
// least one block.
//
// Every cabinet is written to a temporary file beside its final name; the
// temporaries replace the final files only when the whole set is complete.
#include <cstdint>
#include <string>
#include <vector>

#include "archivers/common/binary_file.h"
#include "archivers/common/report.h"

struct CabSource {
    std::string path;          // The file to read; empty: the bytes are in the kept-data file.
    uint64_t keptOffset = 0;   // Where they begin there.
    std::string name;          // Stored name, "\" separators, ANSI bytes.
    uint32_t size = 0;
    uint16_t date = 0, time = 0, attributes = 0;
};

struct CabWriteOptions {
    uint16_t compressionType = 0;
    uint64_t volumeLimit = 0;        // Largest cabinet in bytes; 0 for a single cabinet.
    ArcFile* keptData = nullptr;     // Source of the members with an empty path.
};

// Where the k-th cabinet (0 = the first) of a set named by `archivePath` is
// written: "data.cab", "data2.cab", "data3.cab" ...
std::string CabVolumePath(const std::string& archivePath, size_t index);

// Writes the cabinet(s); reports each file added. Answers ArcOk or an ArcResult
// error, in which case nothing that existed before was replaced.
int CabWriteCabinets(const std::string& archivePath, const std::vector<CabSource>& sources,
                     const CabWriteOptions& options, ArcReport* report, std::vector<std::string>* volumes);

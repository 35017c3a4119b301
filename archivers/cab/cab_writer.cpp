#include "archivers/cab/cab_writer.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "archivers/cab/cab_block_compressor.h"
#include "archivers/cab/cab_commands.h"
#include "archivers/cab/cab_format.h"
#include "archivers/common/archiver_api.h"
#include "archivers/common/kit_text.h"
#include "archivers/common/output_file.h"
#include "archivers/common/progress_window.h"

namespace {

// A folder is closed before its uncompressed stream passes this size: file
// offsets are 32-bit and a folder has at most 65535 blocks per cabinet.
constexpr uint64_t FolderLimit = 0x7FFF0000u;
constexpr size_t MaxRecords = 65535;
// Room kept free in a volume, so that a block split to fill it exactly never
// overshoots the size (a split leaves at least one byte in each part).
constexpr uint64_t SizeSlack = 16;

struct WrittenBlock {
    uint64_t spillOffset;  // Of its CFDATA header in the spill file.
    uint32_t size;         // CFDATA header and data.
};

struct Portion {
    uint32_t folder;       // Global folder number.
    std::vector<WrittenBlock> blocks;
    bool continued = false;  // The rest of a folder begun in an earlier cabinet.
};

struct Placed {
    size_t source;
    uint64_t start = 0, end = 0;  // Stream positions.
    bool finished = false;
};

struct Cabinet {
    std::string finalPath, temporaryPath;
    uint64_t start = 0;           // Stream position of its first block.
    std::vector<Portion> portions;
    uint64_t dataSize = 0;
    size_t firstFile = 0;         // First placed file that may be listed in it.
};

struct Writer {
    const std::vector<CabSource>* sources;
    CabWriteOptions options;
    ArcReport* report;
    CabBlockCompressor compressor;
    std::vector<uint8_t> block;   // Uncompressed bytes waiting for the next block.
    uint64_t position = 0;        // Stream bytes fed so far.
    uint64_t blockStart = 0;      // Stream position of block[0].
    std::vector<uint64_t> folderStarts;
    std::vector<Placed> files;
    std::vector<Cabinet> cabinets;
    ArcFile spill;
    std::string spillPath;
    uint64_t spillSize = 0;
    std::string failure;
    int failureCode = ArcOk;
    std::vector<uint8_t> compressed;
    uint16_t setId = static_cast<uint16_t>(GetTickCount());  // The same in every cabinet of a set.

    bool Fail(int code, const std::string& text) {
        if (failureCode == ArcOk) {
            failureCode = code;
            failure = text;
        }
        return false;
    }
};

std::string LastComponent(const std::string& path) {
    size_t cut = 0;
    for (size_t i = 0; i < path.size();) {
        size_t step = ArcCharLength(path.c_str() + i);
        if (step == 1 && ArcIsSeparator(path[i])) cut = i + 1;
        i += step;
    }
    return path.substr(cut);
}

// A file still being read reaches past everything written so far.
uint64_t EndOf(const Placed& file) { return file.finished ? file.end : UINT64_MAX; }

bool Listed(const Placed& file, uint64_t from, uint64_t to, bool last) {
    if (file.start == EndOf(file)) return file.start >= from && (file.start < to || last);
    return file.start < to && EndOf(file) > from;
}

size_t RecordSize(const Writer& w, const Placed& file) { return CabFileRecordSize + (*w.sources)[file.source].name.size() + 1; }

uint32_t FolderOf(const Writer& w, uint64_t position) {
    auto after = std::upper_bound(w.folderStarts.begin(), w.folderStarts.end(), position);
    return static_cast<uint32_t>(after - w.folderStarts.begin() - 1);
}

size_t NamesSize(const Writer& w, size_t index, bool withNext) {
    size_t size = 0;
    if (index > 0) size += LastComponent(w.cabinets[index - 1].finalPath).size() + 2;
    if (withNext) size += LastComponent(CabVolumePath(w.cabinets[0].finalPath, index + 1)).size() + 2;
    return size;
}

// The cabinet's size if it also took a block of `blockBytes` ending at `end`.
uint64_t ProjectedSize(const Writer& w, const Cabinet& cabinet, uint64_t end, size_t blockBytes) {
    uint64_t size = CabHeaderSize + NamesSize(w, w.cabinets.size() - 1, true) +
                    CabFolderRecordSize * cabinet.portions.size() + cabinet.dataSize + blockBytes;
    for (size_t i = cabinet.firstFile; i < w.files.size(); ++i)
        if (Listed(w.files[i], cabinet.start, end, false) || !w.files[i].finished) size += RecordSize(w, w.files[i]);
    return size;
}

bool StartCabinet(Writer* w, uint64_t start) {
    Cabinet cabinet;
    cabinet.finalPath = CabVolumePath(w->cabinets.empty() ? std::string() : w->cabinets[0].finalPath, w->cabinets.size());
    cabinet.start = start;
    cabinet.firstFile = w->cabinets.empty() ? 0 : w->cabinets.back().firstFile;
    while (cabinet.firstFile < w->files.size() && !Listed(w->files[cabinet.firstFile], start, UINT64_MAX, true) &&
           w->files[cabinet.firstFile].finished)
        ++cabinet.firstFile;
    w->cabinets.push_back(cabinet);
    return true;
}

// Writes the finished cabinet: header, folder and file records, then its blocks.
bool CloseCabinet(Writer* w, uint64_t end, bool last) {
    Cabinet& cabinet = w->cabinets.back();
    size_t index = w->cabinets.size() - 1;
    std::vector<const Placed*> listed;
    for (size_t i = cabinet.firstFile; i < w->files.size(); ++i)
        if (Listed(w->files[i], cabinet.start, end, last)) listed.push_back(&w->files[i]);
    if (listed.size() > MaxRecords || cabinet.portions.size() > MaxRecords)
        return w->Fail(ArcErrorTooManyMembers, "too many files for one cabinet");

    std::vector<uint8_t> head(CabHeaderSize);
    uint16_t flags = 0;
    if (index > 0) flags |= CabFlagPreviousCabinet;
    if (!last) flags |= CabFlagNextCabinet;
    if (index > 0) {
        std::string previous = LastComponent(w->cabinets[index - 1].finalPath);
        head.insert(head.end(), previous.begin(), previous.end());
        head.push_back(0);
        head.push_back(0);  // No disk name.
    }
    if (!last) {
        std::string next = LastComponent(CabVolumePath(w->cabinets[0].finalPath, index + 1));
        head.insert(head.end(), next.begin(), next.end());
        head.push_back(0);
        head.push_back(0);
    }
    size_t foldersAt = head.size();
    head.resize(head.size() + CabFolderRecordSize * cabinet.portions.size());
    size_t filesAt = head.size();
    for (const Placed* file : listed) {
        const CabSource& source = (*w->sources)[file->source];
        uint8_t record[CabFileRecordSize];
        uint32_t folder = FolderOf(*w, file->start);
        bool before = file->start < cabinet.start;
        bool after = !last && EndOf(*file) > end;
        uint16_t folderIndex = 0;
        if (before && after) folderIndex = CabFolderContinuedBoth;
        else if (before) folderIndex = CabFolderContinuedFromPrevious;
        else if (after) folderIndex = CabFolderContinuedToNext;
        else {
            for (size_t p = 0; p < cabinet.portions.size(); ++p)
                if (cabinet.portions[p].folder == folder) folderIndex = static_cast<uint16_t>(p);
        }
        ArcPut32(record, source.size);
        ArcPut32(record + 4, static_cast<uint32_t>(file->start - w->folderStarts[folder]));
        ArcPut16(record + 8, folderIndex);
        ArcPut16(record + 10, source.date);
        ArcPut16(record + 12, source.time);
        ArcPut16(record + 14, source.attributes);
        head.insert(head.end(), record, record + sizeof record);
        head.insert(head.end(), source.name.begin(), source.name.end());
        head.push_back(0);
    }
    uint64_t total = head.size() + cabinet.dataSize;
    if (total > 0xFFFFFFFFu) return w->Fail(ArcErrorOutOfMemory, "the cabinet would pass 4 GB");
    uint64_t dataAt = head.size();
    for (size_t p = 0; p < cabinet.portions.size(); ++p) {
        uint8_t* record = head.data() + foldersAt + CabFolderRecordSize * p;
        ArcPut32(record, static_cast<uint32_t>(dataAt));
        ArcPut16(record + 4, static_cast<uint16_t>(cabinet.portions[p].blocks.size()));
        ArcPut16(record + 6, w->options.compressionType);
        for (const WrittenBlock& block : cabinet.portions[p].blocks) dataAt += block.size;
    }
    memcpy(head.data(), CabSignature, 4);
    ArcPut32(head.data() + 8, static_cast<uint32_t>(total));
    ArcPut32(head.data() + 16, static_cast<uint32_t>(filesAt));
    head[24] = CabVersionMinor;
    head[25] = CabVersionMajor;
    ArcPut16(head.data() + 26, static_cast<uint16_t>(cabinet.portions.size()));
    ArcPut16(head.data() + 28, static_cast<uint16_t>(listed.size()));
    ArcPut16(head.data() + 30, flags);
    ArcPut16(head.data() + 32, w->setId);
    ArcPut16(head.data() + 34, static_cast<uint16_t>(index));

    char temporary[MAX_PATH];
    if (cabinet.finalPath.size() >= MAX_PATH ||
        !ArcMakeTemporaryBeside(cabinet.finalPath.c_str(), temporary, sizeof temporary))
        return w->Fail(ArcErrorTemporaryFile, cabinet.finalPath + ": no temporary file can be made beside it");
    cabinet.temporaryPath = temporary;
    ArcFile out;
    if (!ArcCreateForWriting(&out, temporary)) return w->Fail(ArcErrorFileCreate, cabinet.finalPath + ": cannot be created");
    bool ok = ArcWriteAll(&out, head.data(), head.size());
    std::vector<uint8_t> buffer(1 << 16);
    for (uint64_t copied = 0; ok && copied < cabinet.dataSize;) {
        size_t chunk = static_cast<size_t>(std::min<uint64_t>(buffer.size(), cabinet.dataSize - copied));
        ok = ArcReadAt(&w->spill, copied, buffer.data(), chunk) && ArcWriteAll(&out, buffer.data(), chunk);
        copied += chunk;
    }
    ArcCloseFile(&out);
    if (!ok) return w->Fail(ArcErrorFileWrite, cabinet.finalPath + ": cannot be written (disk full?)");
    w->spillSize = 0;
    return true;
}

bool WriteBlock(Writer* w, Cabinet* cabinet, const uint8_t* data, size_t compressedSize, size_t uncompressedSize) {
    uint8_t header[CabDataHeaderSize];
    ArcPut16(header + 4, static_cast<uint16_t>(compressedSize));
    ArcPut16(header + 6, static_cast<uint16_t>(uncompressedSize));
    ArcPut32(header, CabDataChecksum(static_cast<uint16_t>(compressedSize), static_cast<uint16_t>(uncompressedSize), data));
    if (!ArcWriteAt(&w->spill, w->spillSize, header, sizeof header) || !ArcWriteAll(&w->spill, data, compressedSize))
        return w->Fail(ArcErrorFileWrite, "the scratch file cannot be written (disk full?)");
    WrittenBlock written = {w->spillSize, static_cast<uint32_t>(CabDataHeaderSize + compressedSize)};
    cabinet->portions.back().blocks.push_back(written);
    w->spillSize += written.size;
    cabinet->dataSize += written.size;
    if (cabinet->portions.back().blocks.size() > MaxRecords)
        return w->Fail(ArcErrorOutOfMemory, "a folder has too many blocks for one cabinet");
    return true;
}

bool Compress(Writer* w, const uint8_t* data, size_t size) {
    if (!CabCompressBlock(&w->compressor, data, size, &w->compressed))
        return w->Fail(ArcErrorDataBroken, "the compressor failed");
    return true;
}

// Compresses and stores the waiting block, starting a new cabinet first when
// it would not fit into the current one. Where a file continues into the new
// cabinet, so does the folder, and the block is split: its first part fills
// the old cabinet (with an uncompressed size of 0, which tells readers to go
// on in the next cabinet), the rest opens the new one.
bool EmitBlock(Writer* w) {
    size_t size = w->block.size();
    if (size == 0) return true;
    uint64_t start = w->blockStart, end = start + size;
    if (!Compress(w, w->block.data(), size)) return false;
    Cabinet* cabinet = &w->cabinets.back();
    uint64_t limit = w->options.volumeLimit > SizeSlack ? w->options.volumeLimit - SizeSlack : 0;
    if (w->options.volumeLimit != 0 && cabinet->dataSize > 0 && w->compressed.size() >= 2 &&
        ProjectedSize(*w, *cabinet, end, CabDataHeaderSize + w->compressed.size()) > limit) {
        bool spans = false;
        for (size_t i = cabinet->firstFile; i < w->files.size(); ++i)
            if (w->files[i].start < start && EndOf(w->files[i]) > start) spans = true;
        size_t first = 0;
        if (spans) {
            uint64_t used = ProjectedSize(*w, *cabinet, start, CabDataHeaderSize);
            first = used < limit ? static_cast<size_t>(std::min<uint64_t>(limit - used, SIZE_MAX)) : 1;
            first = std::max<size_t>(1, std::min(first, w->compressed.size() - 1));
            if (!WriteBlock(w, cabinet, w->compressed.data(), first, 0)) return false;
        }
        if (!CloseCabinet(w, start, false)) return false;
        StartCabinet(w, start);
        cabinet = &w->cabinets.back();
        if (spans) {
            cabinet->portions.push_back({static_cast<uint32_t>(w->folderStarts.size() - 1), {}, true});
            if (!WriteBlock(w, cabinet, w->compressed.data() + first, w->compressed.size() - first, size)) return false;
            w->blockStart = end;
            w->block.clear();
            return true;
        }
        // No file continues: the new cabinet begins a folder of its own.
        w->folderStarts.push_back(start);
        cabinet->portions.push_back({static_cast<uint32_t>(w->folderStarts.size() - 1), {}});
        if (!CabRestartCompressor(&w->compressor) || !Compress(w, w->block.data(), size)) return false;
    }
    if (!WriteBlock(w, cabinet, w->compressed.data(), w->compressed.size(), size)) return false;
    w->blockStart = end;
    w->block.clear();
    return true;
}

// Closes the current folder at a file boundary; the next file begins a new one.
bool NewFolder(Writer* w) {
    if (!EmitBlock(w)) return false;
    w->folderStarts.push_back(w->position);
    w->cabinets.back().portions.push_back({static_cast<uint32_t>(w->folderStarts.size() - 1), {}});
    return CabRestartCompressor(&w->compressor);
}

bool Feed(Writer* w, const uint8_t* data, size_t size) {
    while (size > 0) {
        size_t room = CabBlockSize - w->block.size();
        size_t take = std::min(room, size);
        w->block.insert(w->block.end(), data, data + take);
        data += take;
        size -= take;
        w->position += take;
        if (w->block.size() == CabBlockSize && !EmitBlock(w)) return false;
    }
    return true;
}

bool AddSource(Writer* w, size_t index) {
    const CabSource& source = (*w->sources)[index];
    // A continued folder holds only what continues: readers take the files
    // listed with it in the new cabinet for copies of those of the cabinet
    // before. The next file begins a folder of its own.
    bool afterContinued = w->cabinets.back().portions.back().continued;
    bool full = w->position - w->folderStarts.back() + source.size > FolderLimit;
    if ((afterContinued || full) && w->position > w->folderStarts.back() && !NewFolder(w)) return false;
    Placed placed;
    placed.source = index;
    placed.start = placed.end = w->position;
    w->files.push_back(placed);
    std::vector<uint8_t> buffer(1 << 16);
    ArcFile file;
    bool fromDisk = !source.path.empty();
    if (fromDisk && !ArcOpenForReading(&file, source.path.c_str()))
        return w->Fail(ArcErrorSourceOpen, source.path + ": cannot be read");
    uint64_t done = 0;
    bool ok = true;
    while (ok && done < source.size) {
        size_t chunk = static_cast<size_t>(std::min<uint64_t>(buffer.size(), source.size - done));
        ok = fromDisk ? ArcReadAt(&file, done, buffer.data(), chunk)
                      : ArcReadAt(w->options.keptData, source.keptOffset + done, buffer.data(), chunk);
        if (!ok) {
            if (fromDisk) ArcCloseFile(&file);
            return w->Fail(ArcErrorSourceOpen, (fromDisk ? source.path : source.name) +
                                                   ": cannot be read (or it changed while being added)");
        }
        done += chunk;
        if (!Feed(w, buffer.data(), chunk)) {
            if (fromDisk) ArcCloseFile(&file);
            return false;
        }
    }
    if (fromDisk) ArcCloseFile(&file);
    w->files[w->files.size() - 1].end = w->position;
    w->files[w->files.size() - 1].finished = true;
    ArcReportLine(w->report, "%-8s %s", CabMethodText(w->options.compressionType).c_str(), source.name.c_str());
    return true;
}

void DiscardTemporaries(Writer* w) {
    for (const Cabinet& cabinet : w->cabinets)
        if (!cabinet.temporaryPath.empty()) DeleteFileA(cabinet.temporaryPath.c_str());
}

}  // namespace

std::string CabVolumePath(const std::string& archivePath, size_t index) {
    if (index == 0) return archivePath;
    std::string name = LastComponent(archivePath);
    std::string folder = archivePath.substr(0, archivePath.size() - name.size());
    size_t point = std::string::npos;
    for (size_t i = 0; i < name.size();) {
        size_t step = ArcCharLength(name.c_str() + i);
        if (step == 1 && name[i] == '.') point = i;
        i += step;
    }
    std::string base = point == std::string::npos || point == 0 ? name : name.substr(0, point);
    std::string extension = point == std::string::npos || point == 0 ? std::string() : name.substr(point);
    return folder + base + std::to_string(index + 1) + extension;
}

int CabWriteCabinets(const std::string& archivePath, const std::vector<CabSource>& sources,
                     const CabWriteOptions& options, ArcReport* report, std::vector<std::string>* volumes) {
    Writer w;
    w.sources = &sources;
    w.options = options;
    w.report = report;
    char spillPath[MAX_PATH];
    if (!ArcMakeTemporaryBeside(archivePath.c_str(), spillPath, sizeof spillPath) ||
        !ArcCreateForWriting(&w.spill, spillPath)) {
        ArcReportLine(report, "%s: no temporary file can be made beside the archive.", archivePath.c_str());
        return ArcErrorTemporaryFile;
    }
    w.spillPath = spillPath;
    if (!CabStartCompressor(&w.compressor, options.compressionType)) {
        ArcCloseFile(&w.spill);
        DeleteFileA(spillPath);
        ArcReportLine(report, "The compression method cannot be started.");
        return ArcErrorMethod;
    }
    w.cabinets.push_back(Cabinet());
    w.cabinets[0].finalPath = archivePath;
    w.folderStarts.push_back(0);
    w.cabinets[0].portions.push_back({0, {}});
    w.block.reserve(CabBlockSize);

    bool ok = true;
    ArcSetProgressTotal(sources.size());
    for (size_t i = 0; ok && i < sources.size(); ++i) {
        if (!ArcProgressStep(sources[i].name.c_str())) {
            w.failure = "Stopped by the user";  // The old cabinet stays as it was.
            w.failureCode = ArcErrorCancelled;
            ok = false;
            break;
        }
        ok = AddSource(&w, i);
    }
    ok = ok && EmitBlock(&w) && CloseCabinet(&w, w.position, true);
    CabEndCompressor(&w.compressor);
    ArcCloseFile(&w.spill);
    DeleteFileA(spillPath);
    if (!ok) {
        DiscardTemporaries(&w);
        ArcReportLine(report, "%s; nothing was written.", w.failure.c_str());
        return w.failureCode;
    }
    for (Cabinet& cabinet : w.cabinets) {
        if (!ArcReplaceWithTemporary(cabinet.temporaryPath.c_str(), cabinet.finalPath.c_str())) {
            DiscardTemporaries(&w);
            ArcReportLine(report, "%s: the new cabinet cannot replace the old one.", cabinet.finalPath.c_str());
            return ArcErrorTemporaryFile;
        }
        cabinet.temporaryPath.clear();
        volumes->push_back(cabinet.finalPath);
    }
    return ArcOk;
}

// -c: writing a new tar archive, plain or gzip-compressed, beside its target.
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "archivers/common/dos_time.h"
#include "archivers/common/kit_text.h"
#include "archivers/common/output_file.h"
#include "archivers/common/progress_window.h"
#include "archivers/common/source_files.h"
#include "archivers/tar/tar_commands.h"
#include "archivers/tar/tar_header.h"

namespace {

constexpr size_t OutBufferSize = 1 << 18;
// GNU tar fills the last record of 20 blocks; readers that expect whole
// records are served the same way.
constexpr uint64_t RecordSize = 20 * TarBlockSize;

struct TarOutput {
    HANDLE handle = INVALID_HANDLE_VALUE;
    bool gzip = false;
    z_stream zip = {};
    bool zipReady = false;
    std::vector<unsigned char> buffer;  // Uncompressed bytes waiting.
    std::vector<unsigned char> packed;  // Compressed bytes on their way to the file.
    uint64_t written = 0;               // Bytes of the tar stream so far.
    bool failed = false;
};

bool WriteToFile(TarOutput* output, const unsigned char* data, size_t length) {
    while (length > 0) {
        DWORD chunk = length > (1u << 30) ? (1u << 30) : static_cast<DWORD>(length);
        DWORD done = 0;
        if (!WriteFile(output->handle, data, chunk, &done, nullptr) || done == 0) return false;
        data += done;
        length -= done;
    }
    return true;
}

bool Deflate(TarOutput* output, const unsigned char* data, size_t length, int flush) {
    z_stream& zip = output->zip;
    zip.next_in = const_cast<Bytef*>(data);
    zip.avail_in = static_cast<uInt>(length);
    for (;;) {
        zip.next_out = output->packed.data();
        zip.avail_out = static_cast<uInt>(output->packed.size());
        int status = deflate(&zip, flush);
        if (status == Z_STREAM_ERROR) return false;
        size_t produced = output->packed.size() - zip.avail_out;
        if (produced && !WriteToFile(output, output->packed.data(), produced)) return false;
        if (flush == Z_FINISH ? status == Z_STREAM_END : zip.avail_in == 0 && zip.avail_out != 0) return true;
    }
}

bool Flush(TarOutput* output, int flush) {
    bool ok = output->gzip ? Deflate(output, output->buffer.data(), output->buffer.size(), flush)
                           : WriteToFile(output, output->buffer.data(), output->buffer.size());
    output->buffer.clear();
    if (!ok) output->failed = true;
    return ok;
}

bool Put(TarOutput* output, const void* data, size_t length) {
    if (output->failed) return false;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    while (length > 0) {
        size_t room = OutBufferSize - output->buffer.size();
        size_t chunk = length < room ? length : room;
        output->buffer.insert(output->buffer.end(), bytes, bytes + chunk);
        bytes += chunk;
        length -= chunk;
        output->written += chunk;
        if (output->buffer.size() == OutBufferSize && !Flush(output, Z_NO_FLUSH)) return false;
    }
    return true;
}

bool PutZeros(TarOutput* output, uint64_t length) {
    static const unsigned char zeros[TarBlockSize] = {};
    while (length > 0) {
        size_t chunk = length > sizeof zeros ? sizeof zeros : static_cast<size_t>(length);
        if (!Put(output, zeros, chunk)) return false;
        length -= chunk;
    }
    return true;
}

bool PadToBlock(TarOutput* output) {
    return PutZeros(output, (TarBlockSize - output->written % TarBlockSize) % TarBlockSize);
}

bool OpenOutput(TarOutput* output, const char* path, const TarCreateOptions& options) {
    output->handle = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output->handle == INVALID_HANDLE_VALUE) return false;
    output->gzip = options.gzip;
    output->buffer.reserve(OutBufferSize);
    if (options.gzip) {
        output->packed.resize(OutBufferSize);
        // 16 + 15: the gzip wrapper around deflate with the largest window.
        if (deflateInit2(&output->zip, options.level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            return false;
        output->zipReady = true;
    }
    return true;
}

bool FinishOutput(TarOutput* output) {
    bool ok = !output->failed && Flush(output, Z_FINISH);
    if (output->zipReady) deflateEnd(&output->zip);
    output->zipReady = false;
    if (CloseHandle(output->handle) == 0) ok = false;
    output->handle = INVALID_HANDLE_VALUE;
    return ok;
}

void AbandonOutput(TarOutput* output, const char* path) {
    if (output->zipReady) deflateEnd(&output->zip);
    output->zipReady = false;
    if (output->handle != INVALID_HANDLE_VALUE) CloseHandle(output->handle);
    output->handle = INVALID_HANDLE_VALUE;
    DeleteFileA(path);
}

// The stored name: "/" separators (single-byte "\" only; a Shift-JIS second
// byte stays as it is), folders ending with "/".
std::string MemberNameOf(const ArcSourceFile& file) {
    std::string name;
    for (size_t i = 0; i < file.archiveName.size();) {
        size_t step = ArcCharLength(file.archiveName.c_str() + i);
        if (step == 0) break;
        if (step == 1 && file.archiveName[i] == '\\') name += '/';
        else name.append(file.archiveName, i, step);
        i += step;
    }
    if (file.isFolder) name += '/';
    return name;
}

// The first `limit` bytes of a name, never half of a double-byte character.
std::string CutName(const std::string& name, size_t limit) {
    size_t end = 0;
    while (end < name.size()) {
        size_t step = ArcCharLength(name.c_str() + end);
        if (step == 0 || end + step > limit) break;
        end += step;
    }
    return name.substr(0, end);
}

bool PutHeader(TarOutput* output, const std::string& name, char type, uint32_t mode, uint64_t size,
               int64_t mtime) {
    unsigned char block[TarBlockSize];
    if (name.size() >= TarNameWidth) {
        TarBuildLongNameHeader('L', name.size() + 1, block);
        if (!Put(output, block, sizeof block) || !Put(output, name.c_str(), name.size() + 1) || !PadToBlock(output))
            return false;
    }
    TarHeaderFields fields;
    fields.name = name.size() >= TarNameWidth ? CutName(name, TarNameWidth - 1) : name;
    fields.type = type;
    fields.mode = mode;
    fields.size = size;
    fields.mtime = mtime;
    TarBuildHeader(fields, block);
    return Put(output, block, sizeof block);
}

// Copies the file's `size` bytes; false (with *problem) when it cannot be read
// or is not as long as it was when it was listed.
bool PutFileData(TarOutput* output, const ArcSourceFile& file, std::vector<unsigned char>* buffer,
                 std::string* problem) {
    HANDLE handle = CreateFileA(file.path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        *problem = "cannot be opened";
        return false;
    }
    uint64_t left = file.size;
    bool ok = true;
    while (ok && left > 0) {
        DWORD chunk = left > buffer->size() ? static_cast<DWORD>(buffer->size()) : static_cast<DWORD>(left);
        DWORD got = 0;
        if (!ReadFile(handle, buffer->data(), chunk, &got, nullptr)) {
            *problem = "cannot be read";
            ok = false;
        } else if (got == 0) {
            *problem = "became shorter while it was being added";
            ok = false;
        } else if (!Put(output, buffer->data(), got)) {
            *problem = "cannot be written into the archive";
            ok = false;
        } else {
            left -= got;
        }
    }
    CloseHandle(handle);
    return ok && PadToBlock(output);
}

}  // namespace

int TarCreate(const ArcCommand& command, const TarCreateOptions& options, ArcReport* report) {
    ArcCommand sources = command;
    // A word after the archive that ends with a separator is a folder to add.
    if (!sources.destination.empty()) {
        sources.members.insert(sources.members.begin(), sources.destination);
        sources.destination.clear();
        sources.allMembers = false;
    }
    ArcSourceOptions sourceOptions;
    sourceOptions.recurseFolders = true;
    sourceOptions.includeFolders = true;
    sourceOptions.excluded.push_back(ArcFullPath(command.archive));
    std::vector<ArcSourceFile> files;
    if (!ArcCollectSources(sources, sourceOptions, &files, report) || files.empty()) {
        ArcReportLine(report, "error: nothing to add");
        return ArcErrorNoMatch;
    }
    char temporary[MAX_PATH];
    if (!ArcMakeTemporaryBeside(command.archive.c_str(), temporary, sizeof temporary)) {
        ArcReportLine(report, "error: %s: the archive cannot be created", command.archive.c_str());
        return ArcErrorTemporaryFile;
    }
    TarOutput output;
    if (!OpenOutput(&output, temporary, options)) {
        AbandonOutput(&output, temporary);
        ArcReportLine(report, "error: %s: the archive cannot be created", command.archive.c_str());
        return ArcErrorTemporaryFile;
    }
    std::vector<unsigned char> buffer(OutBufferSize);
    ArcSetProgressTotal(files.size());
    for (const ArcSourceFile& file : files) {
        std::string name = MemberNameOf(file);
        if (!ArcProgressStep(name.c_str())) {
            AbandonOutput(&output, temporary);  // Stopped: the archive stays as it was.
            return ArcErrorCancelled;
        }
        bool readOnly = (file.attributes & FILE_ATTRIBUTE_READONLY) != 0;
        int64_t mtime = ArcFileTimeToUnixTime(file.modified);
        bool ok = file.isFolder ? PutHeader(&output, name, '5', readOnly ? 0555 : 0755, 0, mtime)
                                : PutHeader(&output, name, '0', readOnly ? 0444 : 0644, file.size, mtime);
        std::string problem = "cannot be written into the archive";
        if (ok && !file.isFolder) ok = PutFileData(&output, file, &buffer, &problem);
        if (!ok) {
            bool sourceFault = !output.failed;
            AbandonOutput(&output, temporary);
            ArcReportLine(report, "error: %s %s (the archive is unchanged)", file.path.c_str(), problem.c_str());
            return sourceFault ? ArcErrorSourceOpen : ArcErrorFileWrite;
        }
        if (options.verbose) ArcReportLine(report, "%s", name.c_str());
    }
    // Two zero blocks end the archive; the last record is filled up.
    bool ended = PutZeros(&output, 2 * TarBlockSize) && PutZeros(&output, (RecordSize - output.written % RecordSize) % RecordSize);
    if (!ended || !FinishOutput(&output)) {
        AbandonOutput(&output, temporary);
        ArcReportLine(report, "error: %s: the archive cannot be written (it is unchanged)", command.archive.c_str());
        return ArcErrorFileWrite;
    }
    if (!ArcReplaceWithTemporary(temporary, command.archive.c_str())) {
        DeleteFileA(temporary);
        ArcReportLine(report, "error: %s cannot be replaced", command.archive.c_str());
        return ArcErrorTemporaryFile;
    }
    ArcReportLine(report, "%u member(s) written to %s", static_cast<unsigned>(files.size()), command.archive.c_str());
    return ArcOk;
}

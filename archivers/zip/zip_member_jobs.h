#pragma once
// Compressing members on several threads. Each member is deflated on its own,
// so the files of one archive can be compressed at once; the writer takes the
// results in its own order and writes them one after the other. A member is
// compressed into memory exactly as the writer would stream it (the same
// reads, the same zlib calls), so the archive's bytes do not depend on the
// number of threads. Files too large for memory are left to the writer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archivers/zip/zip_writer.h"

// What a member's data became: the bytes to write after its local header
// (before any encryption), and what the headers record about them.
struct PreparedMember {
    uint16_t method = 0;
    uint32_t crc = 0;
    uint64_t uncompressedSize = 0;
    std::vector<uint8_t> data;
    bool failed = false;  // The file could not be read; `detail` says why.
    std::string detail;
};

struct MemberJobs;

// Starts `threads` workers (0: one per processor) on the sources in `order`
// (indexes into `sources`, the order in which the writer will ask for them).
// Null when no thread can be started; the writer then streams every member.
MemberJobs* StartMemberJobs(const std::vector<ZipSource>& sources, const std::vector<size_t>& order, int level,
                            unsigned threads);

// Waits for source `index` and returns its prepared data, or null when the
// writer is to stream it itself (a folder, a file too large for memory).
// Valid until ReleasePrepared for the same index.
PreparedMember* TakePrepared(MemberJobs* jobs, size_t index);
void ReleasePrepared(MemberJobs* jobs, size_t index);

// Stops the workers (a job under way is finished first) and frees everything.
void StopMemberJobs(MemberJobs* jobs);

// Compresses (`deflating`) or copies everything `read` gives into `write`.
// Shared by the workers and the streaming writer, so that both produce the
// same bytes from the same reads: `read` fills up to `capacity` bytes and
// returns the count (0 at the end) or -1 on a read error; `write` takes each
// piece of output (and may encrypt it in place). False when reading or
// writing failed (`detail` says which).
struct ZipDeflateSettings {
    int level;        // zlib's level, 1 to 9
    int memoryLevel;  // zlib's memLevel: hash size and symbols per block
};
ZipDeflateSettings ZipDeflateSettingsFor(int level);

typedef long long (*MemberReadFunction)(void* context, uint8_t* buffer, size_t capacity);
typedef bool (*MemberWriteFunction)(void* context, uint8_t* data, size_t length);
bool EncodeMember(MemberReadFunction read, void* readContext, MemberWriteFunction write, void* writeContext,
                  bool deflating, int level, uint32_t* crc, uint64_t* consumed, uint64_t* written, std::string* detail);

// Reads an open file in the pieces both paths use.
long long ReadFromHandle(void* handle, uint8_t* buffer, size_t capacity);
constexpr size_t MemberIoChunk = 256 * 1024;

#include "archivers/zip/zip_member_jobs.h"

#include <windows.h>
#include <zlib.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

namespace {

// Files up to this size are compressed into memory by the workers; larger
// ones are streamed by the writer. Prepared data waiting to be written is held
// to a total of MemoryBudget (one file may pass it alone).
// A 32-bit caller has a 2 GB address space, shared with everything it holds
// and often fragmented: there the share kept in memory is small, so that the
// large blocks it needs can still be found.
constexpr uint64_t LargestInMemory = sizeof(void*) >= 8 ? 64u << 20 : 8u << 20;
constexpr uint64_t MemoryBudget = sizeof(void*) >= 8 ? 256u << 20 : 48u << 20;
constexpr unsigned MaxThreads = 16;

enum class SlotState { Waiting, Running, Ready, Streamed, Released };

struct Slot {
    size_t source = 0;
    SlotState state = SlotState::Waiting;
    uint64_t reserved = 0;  // Bytes counted against the budget while held.
    PreparedMember prepared;
};

bool AppendToVector(void* context, uint8_t* data, size_t length) {
    static_cast<std::vector<uint8_t>*>(context)->insert(static_cast<std::vector<uint8_t>*>(context)->end(), data,
                                                        data + length);
    return true;
}

}  // namespace

struct MemberJobs {
    const std::vector<ZipSource>* sources = nullptr;
    int level = 6;
    std::vector<Slot> slots;           // In the writer's order.
    std::vector<size_t> slotOfSource;  // Source index -> slot, or SIZE_MAX.
    std::mutex lock;
    std::condition_variable changed;
    size_t nextToStart = 0;
    uint64_t held = 0;  // Reserved bytes of slots not yet released.
    bool stopping = false;
    std::vector<HANDLE> workers;
};

long long ReadFromHandle(void* handle, uint8_t* buffer, size_t capacity) {
    DWORD got = 0;
    if (!ReadFile(static_cast<HANDLE>(handle), buffer, static_cast<DWORD>(capacity), &got, nullptr)) return -1;
    return got;
}

// zlib's settings for a level of the command line. From level 6 up the
// deflater searches as zlib's levels 8 and 9 do and ends a block after 4,096
// symbols (memory level 6) rather than 16,384: shorter blocks follow the
// changes within binary files sooner. On a corpus of headers and shared
// libraries this makes level 6 about 1.1 % smaller than zlib's level 6, for
// about twice its processor time.
ZipDeflateSettings ZipDeflateSettingsFor(int level) {
    if (level >= 7) return {9, 6};
    if (level == 6) return {8, 6};
    return {level, 8};
}

bool EncodeMember(MemberReadFunction read, void* readContext, MemberWriteFunction write, void* writeContext,
                  bool deflating, int level, uint32_t* crcOut, uint64_t* consumedOut, uint64_t* writtenOut,
                  std::string* detail) {
    std::vector<uint8_t> input(MemberIoChunk), output(MemberIoChunk);
    uint32_t crc = static_cast<uint32_t>(crc32(0, nullptr, 0));
    uint64_t consumed = 0, written = 0;
    z_stream stream;
    memset(&stream, 0, sizeof stream);
    ZipDeflateSettings settings = ZipDeflateSettingsFor(level);
    if (deflating && deflateInit2(&stream, settings.level, Z_DEFLATED, -MAX_WBITS, settings.memoryLevel,
                                  Z_DEFAULT_STRATEGY) != Z_OK) {
        *detail = "compressor cannot start";
        return false;
    }
    bool ok = true;
    for (bool atEnd = false; ok && !atEnd;) {
        long long got = read(readContext, input.data(), input.size());
        if (got < 0) {
            *detail = "a file to add cannot be read";
            ok = false;
            break;
        }
        atEnd = got == 0;
        crc = static_cast<uint32_t>(crc32(crc, input.data(), static_cast<uInt>(got)));
        consumed += static_cast<uint64_t>(got);
        if (!deflating) {
            ok = got == 0 || write(writeContext, input.data(), static_cast<size_t>(got));
            written += static_cast<uint64_t>(got);
            continue;
        }
        stream.next_in = input.data();
        stream.avail_in = static_cast<uInt>(got);
        int flush = atEnd ? Z_FINISH : Z_NO_FLUSH;
        int status;
        do {
            stream.next_out = output.data();
            stream.avail_out = static_cast<uInt>(output.size());
            status = deflate(&stream, flush);
            size_t length = output.size() - stream.avail_out;
            if (length > 0 && !write(writeContext, output.data(), length)) ok = false;
            written += length;
        } while (ok && (stream.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END)));
    }
    if (deflating) deflateEnd(&stream);
    if (!ok) {
        if (detail->empty()) *detail = "cannot write the new archive";
        return false;
    }
    *crcOut = crc;
    *consumedOut = consumed;
    *writtenOut = written;
    return true;
}

namespace {

// Compresses one file into memory, storing it instead when deflate does not
// shrink it, as the streaming writer does.
void Prepare(const ZipSource& source, int level, uint64_t size, PreparedMember* prepared) {
    HANDLE file = CreateFileA(source.path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        prepared->failed = true;
        prepared->detail = source.path + ": cannot be opened";
        return;
    }
    bool deflating = level > 0 && size > 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        prepared->data.clear();
        prepared->data.reserve(static_cast<size_t>(deflating ? size / 2 + 1024 : size));
        LARGE_INTEGER zero;
        zero.QuadPart = 0;
        uint64_t consumed = 0, written = 0;
        if (!SetFilePointerEx(file, zero, nullptr, FILE_BEGIN) ||
            !EncodeMember(ReadFromHandle, file, AppendToVector, &prepared->data, deflating, level, &prepared->crc,
                          &consumed, &written, &prepared->detail)) {
            prepared->failed = true;
            prepared->detail = source.path + ": " + (prepared->detail.empty() ? "cannot be read" : prepared->detail);
            break;
        }
        prepared->uncompressedSize = consumed;
        prepared->method = deflating ? MethodDeflated : MethodStored;
        if (deflating && written > consumed) {
            deflating = false;
            continue;
        }
        break;
    }
    CloseHandle(file);
}

// An allocation failure must not leave a worker thread (it would end the
// caller's whole process): the member is then left to the writer, which
// streams it with its small fixed buffers and writes the same bytes.
bool PrepareInMemory(const ZipSource& source, int level, uint64_t size, PreparedMember* prepared) {
    try {
        Prepare(source, level, size, prepared);
        return true;
    } catch (const std::bad_alloc&) {
        PreparedMember none;
        std::swap(*prepared, none);
        return false;
    }
}

DWORD WINAPI Work(void* context) {
    MemberJobs* jobs = static_cast<MemberJobs*>(context);
    for (;;) {
        Slot* slot = nullptr;
        uint64_t size = 0;
        {
            std::unique_lock<std::mutex> guard(jobs->lock);
            for (;;) {
                if (jobs->stopping || jobs->nextToStart >= jobs->slots.size()) return 0;
                Slot& next = jobs->slots[jobs->nextToStart];
                const ZipSource& source = (*jobs->sources)[next.source];
                WIN32_FILE_ATTRIBUTE_DATA data;
                bool file = !source.isFolder && GetFileAttributesExA(source.path.c_str(), GetFileExInfoStandard, &data);
                size = file ? (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow : 0;
                if (!file || size > LargestInMemory) {
                    // Folders, files that cannot be looked at and large files
                    // are the writer's; the next source may be prepared meanwhile.
                    next.state = SlotState::Streamed;
                    ++jobs->nextToStart;
                    jobs->changed.notify_all();
                    continue;
                }
                if (jobs->held == 0 || jobs->held + size <= MemoryBudget) {
                    slot = &next;
                    slot->state = SlotState::Running;
                    slot->reserved = size;
                    jobs->held += size;
                    ++jobs->nextToStart;
                    break;
                }
                jobs->changed.wait(guard);
            }
        }
        bool prepared = PrepareInMemory((*jobs->sources)[slot->source], jobs->level, size, &slot->prepared);
        std::lock_guard<std::mutex> guard(jobs->lock);
        if (prepared) {
            slot->state = SlotState::Ready;
        } else {
            slot->state = SlotState::Streamed;
            jobs->held -= slot->reserved;
            slot->reserved = 0;
        }
        jobs->changed.notify_all();
    }
}

}  // namespace

MemberJobs* StartMemberJobs(const std::vector<ZipSource>& sources, const std::vector<size_t>& order, int level,
                            unsigned threads) {
    if (threads == 0) {
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        threads = system.dwNumberOfProcessors;
    }
    if (threads == 0) threads = 1;
    if (threads > MaxThreads) threads = MaxThreads;
    std::unique_ptr<MemberJobs> jobs(new (std::nothrow) MemberJobs);
    if (!jobs) return nullptr;
    jobs->sources = &sources;
    jobs->level = level;
    jobs->slots.resize(order.size());
    jobs->slotOfSource.assign(sources.size(), SIZE_MAX);
    for (size_t i = 0; i < order.size(); ++i) {
        jobs->slots[i].source = order[i];
        if (order[i] < sources.size()) jobs->slotOfSource[order[i]] = i;
    }
    for (unsigned i = 0; i < threads; ++i) {
        // A thread that cannot be started leaves its share to the others, or,
        // with none at all, every member to the writer.
        HANDLE worker = CreateThread(nullptr, 0, Work, jobs.get(), 0, nullptr);
        if (!worker) break;
        jobs->workers.push_back(worker);
    }
    if (jobs->workers.empty()) return nullptr;
    return jobs.release();
}

PreparedMember* TakePrepared(MemberJobs* jobs, size_t index) {
    if (!jobs || index >= jobs->slotOfSource.size() || jobs->slotOfSource[index] == SIZE_MAX) return nullptr;
    Slot& slot = jobs->slots[jobs->slotOfSource[index]];
    std::unique_lock<std::mutex> guard(jobs->lock);
    jobs->changed.wait(guard, [&] {
        return slot.state == SlotState::Ready || slot.state == SlotState::Streamed || slot.state == SlotState::Released;
    });
    return slot.state == SlotState::Ready ? &slot.prepared : nullptr;
}

void ReleasePrepared(MemberJobs* jobs, size_t index) {
    if (!jobs || index >= jobs->slotOfSource.size() || jobs->slotOfSource[index] == SIZE_MAX) return;
    Slot& slot = jobs->slots[jobs->slotOfSource[index]];
    std::lock_guard<std::mutex> guard(jobs->lock);
    if (slot.state != SlotState::Ready) return;
    slot.state = SlotState::Released;
    std::vector<uint8_t>().swap(slot.prepared.data);
    jobs->held -= slot.reserved;
    jobs->changed.notify_all();
}

void StopMemberJobs(MemberJobs* jobs) {
    if (!jobs) return;
    {
        std::lock_guard<std::mutex> guard(jobs->lock);
        jobs->stopping = true;
        jobs->changed.notify_all();
    }
    for (HANDLE worker : jobs->workers) {
        WaitForSingleObject(worker, INFINITE);
        CloseHandle(worker);
    }
    delete jobs;
}

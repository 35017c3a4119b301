#include "archivers/unlha32/lzh_archive.h"

#include <cstring>

namespace {

constexpr size_t ReadBufferSize = 1 << 18;

struct SpanReader {
    HANDLE file;
    uint64_t remaining;
    uint8_t* buffer;
    size_t filled = 0, used = 0;
};

long ReadSpan(void* context, uint8_t* data, size_t size) {
    SpanReader* reader = static_cast<SpanReader*>(context);
    size_t given = 0;
    while (given < size) {
        if (reader->used == reader->filled) {
            if (reader->remaining == 0) break;
            DWORD want = reader->remaining < ReadBufferSize ? static_cast<DWORD>(reader->remaining)
                                                            : static_cast<DWORD>(ReadBufferSize);
            DWORD done = 0;
            if (!ReadFile(reader->file, reader->buffer, want, &done, nullptr)) return -1;
            if (done == 0) break;
            reader->remaining -= done;
            reader->filled = done;
            reader->used = 0;
        }
        size_t chunk = reader->filled - reader->used;
        if (chunk > size - given) chunk = size - given;
        memcpy(data + given, reader->buffer + reader->used, chunk);
        reader->used += chunk;
        given += chunk;
    }
    if (given > 0x7FFFFFFF) return -1;
    return static_cast<long>(given);
}

bool Seek(HANDLE file, uint64_t offset) {
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) != 0;
}

bool ValidAt(const LzhHeaderSource& source, uint64_t offset) {
    LzhMemberHeader header;
    std::string why;
    return LzhReadHeader(source, offset, &header, &why) == LzhHeaderStatus::Ok;
}

// Where a Windows program's own image ends (its last section's raw data):
// an archive appended to it starts there or after. 0 when it cannot be told.
size_t ProgramImageEnd(const uint8_t* bytes, size_t size) {
    auto get16 = [bytes](size_t at) { return static_cast<size_t>(bytes[at] | (bytes[at + 1] << 8)); };
    auto get32 = [bytes](size_t at) {
        return static_cast<size_t>(bytes[at]) | (static_cast<size_t>(bytes[at + 1]) << 8) |
               (static_cast<size_t>(bytes[at + 2]) << 16) | (static_cast<size_t>(bytes[at + 3]) << 24);
    };
    if (size < 0x40) return 0;
    size_t pe = get32(0x3C);
    if (pe > size || size - pe < 24 || memcmp(bytes + pe, "PE\0\0", 4) != 0) return 0;
    size_t sections = get16(pe + 6);
    size_t table = pe + 24 + get16(pe + 20);
    if (table > size || sections > (size - table) / 40) return 0;
    size_t end = 0;
    for (size_t i = 0; i < sections; ++i) {
        size_t entry = table + 40 * i;
        size_t rawSize = get32(entry + 16), rawStart = get32(entry + 20);
        if (rawStart + rawSize > end) end = rawStart + rawSize;
    }
    return end;
}

// The offset of the first member header: 0 for a plain archive; for a program
// (beginning with "MZ") the first valid header within LzhMaxStubSize.
bool FindStart(const LzhHeaderSource& source, uint64_t* start) {
    uint8_t head[2] = {};
    DWORD done = 0;
    if (!Seek(source.file, 0) || !ReadFile(source.file, head, 2, &done, nullptr) || done == 0) return false;
    // A lone end mark is an empty archive.
    if (source.fileSize == 1 && head[0] == 0) {
        *start = 0;
        return true;
    }
    if (ValidAt(source, 0)) {
        *start = 0;
        return true;
    }
    if (done < 2 || head[0] != 'M' || head[1] != 'Z') return false;
    uint64_t limit = source.fileSize < LzhMaxStubSize ? source.fileSize : LzhMaxStubSize;
    std::vector<uint8_t> block(static_cast<size_t>(limit));
    if (!Seek(source.file, 0)) return false;
    size_t have = 0;
    while (have < block.size()) {
        DWORD chunk = 0;
        DWORD want = static_cast<DWORD>(block.size() - have);
        if (!ReadFile(source.file, block.data() + have, want, &chunk, nullptr) || chunk == 0) break;
        have += chunk;
    }
    // First after the program's image, where an appended archive lies; then the
    // rest, for programs that keep their archive elsewhere.
    auto scan = [&](size_t from, size_t to) {
        for (size_t i = from; i + 22 <= to; ++i) {
            if (block[i + 2] != '-' || block[i + 3] != 'l' || block[i + 6] != '-') continue;
            if (!LzhLooksLikeHeader(block.data() + i, have - i)) continue;
            if (ValidAt(source, i)) {
                *start = i;
                return true;
            }
        }
        return false;
    };
    size_t imageEnd = ProgramImageEnd(block.data(), have);
    if (imageEnd > 2 && imageEnd < have) {
        if (scan(imageEnd, have) || scan(2, imageEnd + 21)) return true;
        // A program whose members were all deleted: the end mark right after it.
        if (imageEnd + 1 == source.fileSize && block[imageEnd] == 0) {
            *start = imageEnd;
            return true;
        }
        return false;
    }
    return scan(2, have);
}

}  // namespace

LzhOpenStatus LzhOpenArchiveFile(const char* path, LzhArchive* archive) {
    *archive = LzhArchive();
    archive->file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (archive->file == INVALID_HANDLE_VALUE) return LzhOpenStatus::CannotOpen;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(archive->file, &size)) {
        LzhCloseArchiveFile(archive);
        return LzhOpenStatus::CannotOpen;
    }
    archive->fileSize = static_cast<uint64_t>(size.QuadPart);
    LzhHeaderSource source{archive->file, archive->fileSize};
    if (archive->fileSize == 0 || !FindStart(source, &archive->start)) {
        LzhCloseArchiveFile(archive);
        return LzhOpenStatus::NotArchive;
    }
    uint64_t offset = archive->start;
    for (;;) {
        LzhMemberHeader header;
        std::string why;
        LzhHeaderStatus status = LzhReadHeader(source, offset, &header, &why);
        if (status == LzhHeaderStatus::End) break;
        if (status != LzhHeaderStatus::Ok) {
            archive->damage = why;
            break;
        }
        if (archive->members.size() >= LzhMaxMembers) {
            archive->damage = "the archive holds too many members";
            break;
        }
        offset = header.dataOffset + header.compressedSize;  // Checked against the file size: always grows.
        archive->members.push_back(header);
    }
    archive->end = offset;
    return archive->damage.empty() ? LzhOpenStatus::Ok : LzhOpenStatus::Damaged;
}

void LzhCloseArchiveFile(LzhArchive* archive) {
    if (archive->file != INVALID_HANDLE_VALUE) CloseHandle(archive->file);
    archive->file = INVALID_HANDLE_VALUE;
}

LzhDecodeStatus LzhDecodeMember(const LzhArchive& archive, const LzhMemberHeader& member, LzhWriter output) {
    LzhMethod method;
    if (!LzhCodecMethod(member.kind, &method)) return LzhDecodeStatus::UnknownMethod;
    if (!Seek(archive.file, member.dataOffset)) return LzhDecodeStatus::ReadError;
    SpanReader reader{archive.file, member.compressedSize, new uint8_t[ReadBufferSize]};
    uint16_t crc = 0;
    LzhResult result = LzhDecode(method, LzhReader{ReadSpan, &reader}, member.compressedSize, output,
                                 member.originalSize, &crc);
    delete[] reader.buffer;
    switch (result) {
        case LzhResult::Ok: break;
        case LzhResult::ReadError: return LzhDecodeStatus::ReadError;
        case LzhResult::WriteError: return LzhDecodeStatus::WriteError;
        case LzhResult::CorruptData: return LzhDecodeStatus::CorruptData;
    }
    if (member.hasCrc && crc != member.crc) return LzhDecodeStatus::CrcMismatch;
    return LzhDecodeStatus::Ok;
}

const char* LzhDecodeStatusText(LzhDecodeStatus status) {
    switch (status) {
        case LzhDecodeStatus::Ok: return "OK";
        case LzhDecodeStatus::UnknownMethod: return "unsupported compression method";
        case LzhDecodeStatus::ReadError: return "the compressed data is truncated";
        case LzhDecodeStatus::CorruptData: return "the compressed data is damaged";
        case LzhDecodeStatus::CrcMismatch: return "CRC error";
        case LzhDecodeStatus::WriteError: return "the output cannot be written";
    }
    return "error";
}

bool LzhCopyBytes(HANDLE file, uint64_t offset, uint64_t size, HANDLE output) {
    if (!Seek(file, offset)) return false;
    std::vector<uint8_t> buffer(ReadBufferSize);
    while (size > 0) {
        DWORD want = size < buffer.size() ? static_cast<DWORD>(size) : static_cast<DWORD>(buffer.size());
        DWORD done = 0, written = 0;
        if (!ReadFile(file, buffer.data(), want, &done, nullptr) || done != want) return false;
        if (!WriteFile(output, buffer.data(), done, &written, nullptr) || written != done) return false;
        size -= done;
    }
    return true;
}

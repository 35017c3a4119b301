#include "archivers/unlha32/lzh_archive.h"

#include <cstring>

#include "archivers/common/binary_file.h"

namespace {

constexpr size_t ReadBufferSize = 1 << 18;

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
    size_t done = 0;
    if (!ArcSeekHandle(source.file, 0) || !ArcReadHandleSome(source.file, head, 2, &done) || done == 0) return false;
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
    if (!ArcSeekHandle(source.file, 0)) return false;
    size_t have = 0;
    while (have < block.size()) {
        size_t chunk = 0;
        if (!ArcReadHandleSome(source.file, block.data() + have, block.size() - have, &chunk) || chunk == 0) break;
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
    ArcFile file;
    if (!ArcOpenForReading(&file, path, ArcOpenShareWrite | ArcOpenSequential)) return LzhOpenStatus::CannotOpen;
    archive->file = file.handle;
    archive->fileSize = file.size;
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
    if (!ArcSeekHandle(archive.file, member.dataOffset)) return LzhDecodeStatus::ReadError;
    ArcBufferedInput input;
    ArcBeginBufferedInput(&input, archive.file, member.compressedSize, ReadBufferSize);
    uint16_t crc = 0;
    LzhResult result = LzhDecode(method, LzhReader{ArcReadBuffered, &input}, member.compressedSize, output,
                                 member.originalSize, &crc);
    switch (result) {
        case LzhResult::Ok: break;
        case LzhResult::ReadError: return LzhDecodeStatus::ReadError;
        case LzhResult::WriteError: return LzhDecodeStatus::WriteError;
        case LzhResult::CorruptData: return LzhDecodeStatus::CorruptData;
    }
    if (member.hasCrc && crc != member.crc) return LzhDecodeStatus::CrcMismatch;
    return LzhDecodeStatus::Ok;
}

bool LzhCopyBytes(HANDLE file, uint64_t offset, uint64_t size, HANDLE output) {
    if (!ArcSeekHandle(file, offset)) return false;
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

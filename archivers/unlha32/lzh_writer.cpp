#include "archivers/unlha32/lzh_writer.h"

#include <cstring>

namespace {

constexpr size_t WriteBufferSize = 1 << 18;
constexpr size_t SourceBufferSize = 1 << 18;

bool Flush(LzhFileWriter* writer) {
    if (writer->failed) return false;
    size_t done = 0;
    while (done < writer->buffer.size()) {
        DWORD chunk = 0;
        DWORD want = static_cast<DWORD>(writer->buffer.size() - done);
        if (!WriteFile(writer->file, writer->buffer.data() + done, want, &chunk, nullptr) || chunk == 0) {
            writer->failed = true;
            return false;
        }
        done += chunk;
    }
    writer->buffer.clear();
    return true;
}

bool SeekFile(HANDLE file, uint64_t offset) {
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) != 0;
}

bool WriteForCodec(void* context, const uint8_t* data, size_t size) {
    return LzhWriteBytes(static_cast<LzhFileWriter*>(context), data, size);
}

struct SourceReader {
    HANDLE file;
    uint8_t* buffer;
    size_t filled = 0, used = 0;
};

long ReadSource(void* context, uint8_t* data, size_t size) {
    SourceReader* reader = static_cast<SourceReader*>(context);
    size_t given = 0;
    while (given < size) {
        if (reader->used == reader->filled) {
            DWORD done = 0;
            if (!ReadFile(reader->file, reader->buffer, SourceBufferSize, &done, nullptr)) return -1;
            if (done == 0) break;
            reader->filled = done;
            reader->used = 0;
        }
        size_t chunk = reader->filled - reader->used;
        if (chunk > size - given) chunk = size - given;
        memcpy(data + given, reader->buffer + reader->used, chunk);
        reader->used += chunk;
        given += chunk;
    }
    return static_cast<long>(given);
}

const char* MethodText(LzhMethod method) {
    switch (method) {
        case LzhMethod::Lh0: return "-lh0-";
        case LzhMethod::Lh1: return "-lh1-";
        case LzhMethod::Lh4: return "-lh4-";
        case LzhMethod::Lh5: return "-lh5-";
        case LzhMethod::Lh6: return "-lh6-";
        case LzhMethod::Lh7: return "-lh7-";
    }
    return "-lh0-";
}

// Encodes the whole source with one method at the writer's position.
LzhResult EncodeOnce(LzhFileWriter* writer, HANDLE source, uint64_t size, LzhMethod method,
                     uint64_t* compressedSize, uint16_t* crc) {
    if (!SeekFile(source, 0)) return LzhResult::ReadError;
    SourceReader reader{source, new uint8_t[SourceBufferSize]};
    *crc = 0;
    *compressedSize = 0;
    LzhResult result =
        LzhEncode(method, LzhReader{ReadSource, &reader}, size, LzhCodecWriter(writer), compressedSize, crc);
    delete[] reader.buffer;
    return result;
}

}  // namespace

bool LzhBeginWriter(LzhFileWriter* writer, const char* path) {
    *writer = LzhFileWriter();
    writer->file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    writer->buffer.reserve(WriteBufferSize);
    return writer->file != INVALID_HANDLE_VALUE;
}

bool LzhWriteBytes(LzhFileWriter* writer, const void* data, size_t size) {
    if (writer->failed) return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        size_t room = WriteBufferSize - writer->buffer.size();
        size_t chunk = size < room ? size : room;
        writer->buffer.insert(writer->buffer.end(), bytes, bytes + chunk);
        writer->position += chunk;
        bytes += chunk;
        size -= chunk;
        if (writer->buffer.size() == WriteBufferSize && !Flush(writer)) return false;
    }
    return true;
}

bool LzhFlushWriter(LzhFileWriter* writer) { return Flush(writer); }

// The file always ends where the buffer begins (every write goes through the
// buffer or follows a flush), so a cut or a patch that falls inside the
// buffer needs no call to the system: a small member, written, cut back for
// another method and given its final header, costs no more than its bytes.
bool LzhTruncateAt(LzhFileWriter* writer, uint64_t offset) {
    uint64_t bufferStart = writer->position - writer->buffer.size();
    if (!writer->failed && offset >= bufferStart && offset <= writer->position) {
        writer->buffer.resize(static_cast<size_t>(offset - bufferStart));
        writer->position = offset;
        return true;
    }
    if (!Flush(writer)) return false;
    if (!SeekFile(writer->file, offset) || !SetEndOfFile(writer->file)) {
        writer->failed = true;
        return false;
    }
    writer->position = offset;
    return true;
}

bool LzhOverwriteAt(LzhFileWriter* writer, uint64_t offset, const std::vector<uint8_t>& bytes) {
    uint64_t bufferStart = writer->position - writer->buffer.size();
    if (!writer->failed && offset >= bufferStart && bytes.size() <= writer->position - offset) {
        if (!bytes.empty()) memcpy(writer->buffer.data() + (offset - bufferStart), bytes.data(), bytes.size());
        return true;
    }
    if (!Flush(writer)) return false;
    DWORD done = 0;
    if (!SeekFile(writer->file, offset) ||
        !WriteFile(writer->file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) ||
        done != bytes.size() || !SeekFile(writer->file, writer->position)) {
        writer->failed = true;
        return false;
    }
    return true;
}

bool LzhFinishWriter(LzhFileWriter* writer) {
    bool ok = Flush(writer);
    if (writer->file != INVALID_HANDLE_VALUE) ok = CloseHandle(writer->file) && ok;
    writer->file = INVALID_HANDLE_VALUE;
    return ok;
}

void LzhAbandonWriter(LzhFileWriter* writer) {
    if (writer->file != INVALID_HANDLE_VALUE) CloseHandle(writer->file);
    writer->file = INVALID_HANDLE_VALUE;
}

LzhWriter LzhCodecWriter(LzhFileWriter* writer) { return LzhWriter{WriteForCodec, writer}; }

bool LzhMethodsForSwitch(char letter, std::vector<LzhMethod>* methods) {
    switch (letter) {
        case '0': *methods = {LzhMethod::Lh0}; return true;
        case '1': *methods = {LzhMethod::Lh1}; return true;
        case '2': *methods = {LzhMethod::Lh5}; return true;
        case '3': *methods = {LzhMethod::Lh6}; return true;
        case '4': *methods = {LzhMethod::Lh7}; return true;
        case 'a':
        case 'A': *methods = {LzhMethod::Lh5, LzhMethod::Lh6, LzhMethod::Lh7}; return true;
        default: return false;
    }
}

LzhAddStatus LzhWriteMember(LzhFileWriter* writer, const ArcSourceFile& source, const std::string& storedName,
                            const std::vector<LzhMethod>& methods, bool keepAllAttributes, std::string* methodUsed) {
    uint64_t start = writer->position;
    LzhNewHeader header{};
    header.name = storedName;
    header.isFolder = source.isFolder;
    header.attributes = keepAllAttributes ? (source.attributes & 0x27) : FILE_ATTRIBUTE_ARCHIVE;
    header.modified = source.modified;
    header.created = source.modified;
    header.accessed = source.modified;
    header.originalSize = source.isFolder ? 0 : source.size;
    if (source.isFolder) {
        header.method = "-lhd-";
        *methodUsed = "-lhd-";
        std::vector<uint8_t> bytes = LzhBuildLevel2Header(header);
        return LzhWriteBytes(writer, bytes.data(), bytes.size()) ? LzhAddStatus::Ok : LzhAddStatus::WriteError;
    }

    HANDLE file = CreateFileA(source.path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return LzhAddStatus::SourceError;
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileInformationByHandle(file, &information)) {
        header.originalSize = (static_cast<uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
        header.modified = information.ftLastWriteTime;
        header.created = information.ftCreationTime;
        header.accessed = information.ftLastAccessTime;
    }
    header.method = "-lh0-";
    std::vector<uint8_t> placeholder = LzhBuildLevel2Header(header);
    if (!LzhWriteBytes(writer, placeholder.data(), placeholder.size())) {
        CloseHandle(file);
        return LzhAddStatus::WriteError;
    }
    uint64_t dataStart = writer->position;

    std::vector<LzhMethod> tries = header.originalSize == 0 ? std::vector<LzhMethod>{LzhMethod::Lh0} : methods;
    bool haveBest = false;
    LzhMethod best = LzhMethod::Lh0;
    uint64_t bestSize = 0;
    uint16_t crc = 0;
    LzhMethod last = LzhMethod::Lh0;
    bool lastOk = false;
    // Encodes at the data start; CorruptData means the coder refused this data.
    auto encode = [&](LzhMethod method, uint64_t* size) -> LzhResult {
        last = method;
        lastOk = false;
        if (!LzhTruncateAt(writer, dataStart)) return LzhResult::WriteError;
        LzhResult result = EncodeOnce(writer, file, header.originalSize, method, size, &crc);
        if (writer->failed) return LzhResult::WriteError;
        lastOk = result == LzhResult::Ok;
        return result;
    };
    auto statusOf = [](LzhResult result) {
        return result == LzhResult::WriteError ? LzhAddStatus::WriteError : LzhAddStatus::SourceError;
    };
    LzhAddStatus status = LzhAddStatus::Ok;
    for (LzhMethod method : tries) {
        uint64_t size = 0;
        LzhResult result = encode(method, &size);
        if (result == LzhResult::CorruptData) continue;
        if (result != LzhResult::Ok) {
            status = statusOf(result);
            break;
        }
        if (!haveBest || size < bestSize) {
            best = method;
            bestSize = size;
            haveBest = true;
        }
    }
    // Compression that does not help, or no coder that took the data: store.
    if (status == LzhAddStatus::Ok && (!haveBest || (best != LzhMethod::Lh0 && bestSize >= header.originalSize))) {
        best = LzhMethod::Lh0;
        bestSize = header.originalSize;
        haveBest = false;
    }
    if (status == LzhAddStatus::Ok && (last != best || !lastOk || !haveBest)) {
        LzhResult result = encode(best, &bestSize);
        if (result != LzhResult::Ok) status = statusOf(result);
    }
    CloseHandle(file);
    if (status != LzhAddStatus::Ok) {
        if (status == LzhAddStatus::SourceError) LzhTruncateAt(writer, start);
        return status;
    }
    header.method = MethodText(best);
    header.compressedSize = bestSize;
    header.crc = crc;
    std::vector<uint8_t> final = LzhBuildLevel2Header(header);
    if (final.size() != placeholder.size() || !LzhOverwriteAt(writer, start, final)) return LzhAddStatus::WriteError;
    *methodUsed = header.method;
    return LzhAddStatus::Ok;
}

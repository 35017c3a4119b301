#include "archivers/tar/tar_input.h"

#include <cstring>

#include "archivers/common/binary_file.h"

namespace {

constexpr size_t InBufferSize = 1 << 18;
constexpr size_t ScratchSize = 1 << 16;

TarCompression RecogniseSignature(const unsigned char* bytes, size_t length) {
    if (length >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B) return TarCompression::Gzip;
    if (length >= 3 && memcmp(bytes, "BZh", 3) == 0) return TarCompression::Bzip2;
    if (length >= 6 && memcmp(bytes, "\xFD" "7zXZ\0", 6) == 0) return TarCompression::Xz;
    if (length >= 2 && bytes[0] == 0x1F && bytes[1] == 0x9D) return TarCompression::Compress;
    if (length >= 4 && memcmp(bytes, "\x28\xB5\x2F\xFD", 4) == 0) return TarCompression::Zstd;
    return TarCompression::None;
}

bool ReadFromFile(TarInput* input, void* buffer, size_t length, size_t* got) {
    if (ArcReadHandleSome(input->handle, buffer, length, got)) return true;
    input->problem = "the archive cannot be read";
    return false;
}

// Tops the compressed buffer up so that at least `wanted` bytes are waiting,
// as far as the file has them. False on a read error.
bool FillCompressed(TarInput* input, size_t wanted) {
    z_stream& zip = input->zip;
    if (zip.avail_in >= wanted) return true;
    if (zip.avail_in > 0 && zip.next_in != input->inBuffer) memmove(input->inBuffer, zip.next_in, zip.avail_in);
    zip.next_in = input->inBuffer;
    while (zip.avail_in < wanted) {
        size_t got = 0;
        if (!ReadFromFile(input, input->inBuffer + zip.avail_in, InBufferSize - zip.avail_in, &got)) return false;
        if (got == 0) break;
        zip.avail_in += static_cast<uInt>(got);
        input->compressedRead += got;
    }
    return true;
}

// After the end of one gzip member: another member, zero padding, or the end.
bool StartNextMember(TarInput* input) {
    if (!FillCompressed(input, 2)) return false;
    z_stream& zip = input->zip;
    if (zip.avail_in == 0) {
        input->streamEnded = true;
        return true;
    }
    if (zip.avail_in >= 2 && zip.next_in[0] == 0x1F && zip.next_in[1] == 0x8B) {
        inflateReset(&zip);
        input->zipMemberEnded = false;
        return true;
    }
    // Zero bytes after the last member (tape padding) are no error; anything
    // else is not ours to read and is only noted.
    for (;;) {
        for (uInt i = 0; i < zip.avail_in; ++i)
            if (zip.next_in[i] != 0) input->trailingGarbage = true;
        zip.avail_in = 0;
        if (input->trailingGarbage || !FillCompressed(input, 1) || zip.avail_in == 0) break;
    }
    input->streamEnded = true;
    return true;
}

TarReadStatus InflateSome(TarInput* input, unsigned char* buffer, size_t length, size_t* got) {
    z_stream& zip = input->zip;
    *got = 0;
    while (*got == 0 && length > 0) {
        if (input->streamEnded) return TarReadStatus::Ok;
        if (input->zipMemberEnded) {
            if (!StartNextMember(input)) return TarReadStatus::ReadError;
            continue;
        }
        if (!FillCompressed(input, 1)) return TarReadStatus::ReadError;
        if (zip.avail_in == 0) {
            input->problem = "the gzip data ends before its end mark (truncated)";
            return TarReadStatus::Damaged;
        }
        uInt chunk = length > (1u << 30) ? (1u << 30) : static_cast<uInt>(length);
        zip.next_out = buffer;
        zip.avail_out = chunk;
        int status = inflate(&zip, Z_NO_FLUSH);
        *got = chunk - zip.avail_out;
        if (status == Z_STREAM_END) {
            input->zipMemberEnded = true;
        } else if (status == Z_BUF_ERROR && *got == 0) {
            // No progress with input waiting: cannot happen with sound data.
            input->problem = "the gzip data is damaged";
            return TarReadStatus::Damaged;
        } else if (status != Z_OK && status != Z_BUF_ERROR) {
            input->problem = zip.msg && strstr(zip.msg, "check") ? "the gzip CRC or length does not match"
                                                                 : "the gzip data is damaged";
            return TarReadStatus::Damaged;
        }
    }
    return TarReadStatus::Ok;
}

}  // namespace

const char* TarCompressionName(TarCompression compression) {
    switch (compression) {
        case TarCompression::None: return "none";
        case TarCompression::Gzip: return "gzip";
        case TarCompression::Bzip2: return "bzip2";
        case TarCompression::Xz: return "xz";
        case TarCompression::Compress: return "compress (.Z)";
        case TarCompression::Zstd: return "zstd";
    }
    return "unknown";
}

bool TarOpenInput(TarInput* input, const char* path) {
    ArcFile file;
    if (!ArcOpenForReading(&file, path, ArcOpenSequential)) {
        input->problem = "the archive cannot be opened";
        return false;
    }
    input->handle = file.handle;
    input->fileSize = file.size;
    unsigned char signature[6] = {};
    size_t got = 0;
    if (!ReadFromFile(input, signature, sizeof signature, &got)) {
        TarCloseInput(input);
        return false;
    }
    input->compression = RecogniseSignature(signature, got);
    ArcSeekHandle(input->handle, 0);
    if (input->compression == TarCompression::Gzip) {
        input->inBuffer = new unsigned char[InBufferSize + ScratchSize];
        // 16 + 15: a gzip wrapper with the largest window; zlib checks each
        // member's CRC-32 and length itself.
        if (inflateInit2(&input->zip, 16 + MAX_WBITS) != Z_OK) {
            input->problem = "out of memory";
            TarCloseInput(input);
            return false;
        }
        input->zipReady = true;
        input->zip.next_in = input->inBuffer;
        input->zip.avail_in = 0;
    }
    return true;
}

void TarCloseInput(TarInput* input) {
    if (input->zipReady) inflateEnd(&input->zip);
    input->zipReady = false;
    delete[] input->inBuffer;
    input->inBuffer = nullptr;
    if (input->handle != INVALID_HANDLE_VALUE) CloseHandle(input->handle);
    input->handle = INVALID_HANDLE_VALUE;
}

bool TarInputReadable(const TarInput& input) {
    return input.compression == TarCompression::None || input.compression == TarCompression::Gzip;
}

TarReadStatus TarReadSome(TarInput* input, void* buffer, size_t length, size_t* got) {
    *got = 0;
    if (!TarInputReadable(*input)) {
        input->problem = std::string(TarCompressionName(input->compression)) +
                         " compression cannot be read by this library (only plain and gzip-compressed tar)";
        return TarReadStatus::Damaged;
    }
    TarReadStatus status = TarReadStatus::Ok;
    if (input->compression == TarCompression::Gzip)
        status = InflateSome(input, static_cast<unsigned char*>(buffer), length, got);
    else if (!ReadFromFile(input, buffer, length, got))
        status = TarReadStatus::ReadError;
    input->position += *got;
    return status;
}

TarReadStatus TarReadExactly(TarInput* input, void* buffer, size_t length) {
    unsigned char* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < length) {
        size_t got = 0;
        TarReadStatus status = TarReadSome(input, out + done, length - done, &got);
        if (status != TarReadStatus::Ok) return status;
        if (got == 0) {
            if (done == 0) return TarReadStatus::End;
            input->problem = "the archive ends inside a block (truncated)";
            return TarReadStatus::Damaged;
        }
        done += got;
    }
    return TarReadStatus::Ok;
}

TarReadStatus TarSkip(TarInput* input, uint64_t length) {
    if (input->compression == TarCompression::None) {
        if (length > input->fileSize || input->position > input->fileSize - length) {
            input->problem = "a member's data goes past the end of the archive (truncated)";
            return TarReadStatus::Damaged;
        }
        if (!ArcSeekHandle(input->handle, input->position + length)) {
            input->problem = "the archive cannot be read";
            return TarReadStatus::ReadError;
        }
        input->position += length;
        return TarReadStatus::Ok;
    }
    unsigned char* scratch = input->inBuffer ? input->inBuffer + InBufferSize : nullptr;
    unsigned char small[512];
    size_t scratchSize = scratch ? ScratchSize : sizeof small;
    if (!scratch) scratch = small;
    while (length > 0) {
        size_t chunk = length > scratchSize ? scratchSize : static_cast<size_t>(length);
        size_t got = 0;
        TarReadStatus status = TarReadSome(input, scratch, chunk, &got);
        if (status != TarReadStatus::Ok) return status;
        if (got == 0) {
            input->problem = "a member's data goes past the end of the archive (truncated)";
            return TarReadStatus::Damaged;
        }
        length -= got;
    }
    return TarReadStatus::Ok;
}

TarReadStatus TarDrain(TarInput* input) {
    if (input->compression == TarCompression::None) return TarReadStatus::Ok;
    unsigned char* scratch = input->inBuffer + InBufferSize;
    for (;;) {
        size_t got = 0;
        TarReadStatus status = TarReadSome(input, scratch, ScratchSize, &got);
        if (status != TarReadStatus::Ok) return status;
        if (got == 0) return TarReadStatus::Ok;
    }
}

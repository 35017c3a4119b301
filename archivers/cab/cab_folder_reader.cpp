#include "archivers/cab/cab_folder_reader.h"

#include <cstring>

#include "archivers/cab/cab_format.h"

const char* CabDecodeStatusText(CabDecodeStatus status) {
    switch (status) {
        case CabDecodeStatus::Ok: return "OK";
        case CabDecodeStatus::UnknownMethod: return "compression method not supported";
        case CabDecodeStatus::ReadError: return "the archive cannot be read (cut short?)";
        case CabDecodeStatus::ChecksumMismatch: return "data block checksum error";
        case CabDecodeStatus::CorruptData: return "compressed data damaged";
    }
    return "error";
}

CabDecodeStatus CabStartFolder(CabFolderReader* reader, CabArchive* archive, uint32_t folderIndex) {
    reader->archive = archive;
    reader->folder = &archive->folders[folderIndex];
    reader->nextBlock = 0;
    reader->position = 0;
    reader->input.resize(CabMaxCompressedBlock);
    reader->output.resize(CabBlockSize);
    uint16_t type = reader->folder->compressionType;
    switch (type & CabCompressionMask) {
        case CabCompressionStored: return CabDecodeStatus::Ok;
        case CabCompressionMszip:
            reader->zip = z_stream();
            if (inflateInit2(&reader->zip, -MAX_WBITS) != Z_OK) return CabDecodeStatus::CorruptData;
            reader->zipStarted = true;
            reader->history.clear();
            return CabDecodeStatus::Ok;
        case CabCompressionLzx:
            reader->lzx.reset(new LzxDecoder);
            if (!LzxStartDecoder(reader->lzx.get(), CabWindowBits(type))) return CabDecodeStatus::UnknownMethod;
            return CabDecodeStatus::Ok;
        default: return CabDecodeStatus::UnknownMethod;
    }
}

void CabEndFolder(CabFolderReader* reader) {
    if (reader->zipStarted) inflateEnd(&reader->zip);
    reader->zipStarted = false;
    reader->lzx.reset();
}

// Some writers include a block's reserve area in its checksum, after the two
// size fields.
static bool ChecksumWithReserve(CabVolume* volume, const CabBlockPart& part, const uint8_t* data) {
    if (part.reserveSize == 0) return false;
    uint8_t fields[4 + 255];
    ArcPut16(fields, part.compressedSize);
    ArcPut16(fields + 2, part.uncompressedSize);
    if (!ArcReadAt(&volume->file, part.dataOffset - part.reserveSize, fields + 4, part.reserveSize)) return false;
    return CabChecksum(fields, 4 + part.reserveSize, CabChecksum(data, part.compressedSize, 0)) == part.checksum;
}

static CabDecodeStatus InflateBlock(CabFolderReader* reader, size_t inputSize, size_t outputSize) {
    // Each block is "CK" and a complete raw deflate stream.
    if (inputSize < 2 || reader->input[0] != 'C' || reader->input[1] != 'K') return CabDecodeStatus::CorruptData;
    z_stream* z = &reader->zip;
    if (inflateReset(z) != Z_OK) return CabDecodeStatus::CorruptData;
    if (!reader->history.empty() &&
        inflateSetDictionary(z, reader->history.data(), static_cast<uInt>(reader->history.size())) != Z_OK)
        return CabDecodeStatus::CorruptData;
    z->next_in = reader->input.data() + 2;
    z->avail_in = static_cast<uInt>(inputSize - 2);
    z->next_out = reader->output.data();
    z->avail_out = static_cast<uInt>(outputSize);
    int status = inflate(z, Z_FINISH);
    if (status != Z_STREAM_END || z->avail_out != 0) return CabDecodeStatus::CorruptData;
    reader->history.assign(reader->output.begin(), reader->output.begin() + outputSize);
    return CabDecodeStatus::Ok;
}

CabDecodeStatus CabReadFolderBlock(CabFolderReader* reader, size_t* size) {
    *size = 0;
    if (reader->nextBlock >= reader->folder->blocks.size()) return CabDecodeStatus::Ok;
    const CabBlock& block = reader->folder->blocks[reader->nextBlock++];
    // The parts of a block split between cabinets, joined.
    size_t filled = 0;
    for (const CabBlockPart& part : block.parts) {
        CabVolume* volume = reader->archive->volumes[part.volume].get();
        uint8_t* data = reader->input.data() + filled;
        if (filled + part.compressedSize > reader->input.size() ||
            !ArcReadAt(&volume->file, part.dataOffset, data, part.compressedSize))
            return CabDecodeStatus::ReadError;
        if (part.checksum != 0 && CabDataChecksum(part.compressedSize, part.uncompressedSize, data) != part.checksum &&
            !ChecksumWithReserve(volume, part, data))
            return CabDecodeStatus::ChecksumMismatch;
        filled += part.compressedSize;
    }
    size_t outputSize = block.uncompressedSize;
    if (outputSize == 0 || outputSize > CabBlockSize) return CabDecodeStatus::CorruptData;
    CabDecodeStatus status = CabDecodeStatus::Ok;
    switch (reader->folder->compressionType & CabCompressionMask) {
        case CabCompressionStored:
            if (filled != outputSize) return CabDecodeStatus::CorruptData;
            memcpy(reader->output.data(), reader->input.data(), outputSize);
            break;
        case CabCompressionMszip: status = InflateBlock(reader, filled, outputSize); break;
        case CabCompressionLzx:
            if (!LzxDecodeFrame(reader->lzx.get(), reader->input.data(), filled, reader->output.data(), outputSize))
                status = CabDecodeStatus::CorruptData;
            break;
        default: status = CabDecodeStatus::UnknownMethod;
    }
    if (status != CabDecodeStatus::Ok) return status;
    reader->position += outputSize;
    *size = outputSize;
    return CabDecodeStatus::Ok;
}

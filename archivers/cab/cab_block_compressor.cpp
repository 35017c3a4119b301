#include "archivers/cab/cab_block_compressor.h"

#include <cstring>

#include "archivers/cab/cab_format.h"

bool CabStartCompressor(CabBlockCompressor* c, uint16_t compressionType) {
    c->compressionType = compressionType;
    switch (compressionType & CabCompressionMask) {
        case CabCompressionStored: return (compressionType & ~CabCompressionMask) == 0;
        case CabCompressionMszip:
            c->zip = z_stream();
            if (deflateInit2(&c->zip, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
                return false;
            c->zipStarted = true;
            c->history.clear();
            return true;
        case CabCompressionLzx:
            c->lzx.reset(new LzxEncoder);
            return LzxStartEncoder(c->lzx.get(), CabWindowBits(compressionType));
    }
    return false;
}

bool CabRestartCompressor(CabBlockCompressor* c) {
    c->history.clear();
    if ((c->compressionType & CabCompressionMask) == CabCompressionLzx)
        return LzxStartEncoder(c->lzx.get(), CabWindowBits(c->compressionType));
    return true;
}

bool CabCompressBlock(CabBlockCompressor* c, const uint8_t* data, size_t size, std::vector<uint8_t>* output) {
    switch (c->compressionType & CabCompressionMask) {
        case CabCompressionStored: output->assign(data, data + size); return true;
        case CabCompressionLzx: LzxEncodeFrame(c->lzx.get(), data, size, output); return true;
        case CabCompressionMszip: break;
        default: return false;
    }
    z_stream* z = &c->zip;
    if (deflateReset(z) != Z_OK) return false;
    if (!c->history.empty() &&
        deflateSetDictionary(z, c->history.data(), static_cast<uInt>(c->history.size())) != Z_OK)
        return false;
    output->resize(2 + deflateBound(z, static_cast<uLong>(size)) + 16);
    (*output)[0] = 'C';
    (*output)[1] = 'K';
    z->next_in = const_cast<Bytef*>(data);
    z->avail_in = static_cast<uInt>(size);
    z->next_out = output->data() + 2;
    z->avail_out = static_cast<uInt>(output->size() - 2);
    if (deflate(z, Z_FINISH) != Z_STREAM_END) return false;
    output->resize(output->size() - z->avail_out);
    c->history.assign(data, data + size);
    return output->size() <= CabMaxCompressedBlock;
}

void CabEndCompressor(CabBlockCompressor* c) {
    if (c->zipStarted) deflateEnd(&c->zip);
    c->zipStarted = false;
    c->lzx.reset();
}

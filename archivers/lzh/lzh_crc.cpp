// CRC-16 of LZH headers and members (polynomial 0xA001, reflected, initial 0).
// Eight tables let the loop take eight bytes per step: the CRC runs over every
// byte a decoder produces, so it must not be the slowest part of extraction.
#include "archivers/lzh/lzh_codec.h"

namespace {

struct CrcTables {
    uint16_t table[8][256];
};

CrcTables MakeCrcTables() {
    CrcTables t = {};
    for (unsigned i = 0; i < 256; i++) {
        unsigned crc = i;
        for (int bit = 0; bit < 8; bit++) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
        t.table[0][i] = static_cast<uint16_t>(crc);
    }
    for (unsigned i = 0; i < 256; i++) {
        for (int k = 1; k < 8; k++) {
            uint16_t prev = t.table[k - 1][i];
            t.table[k][i] = static_cast<uint16_t>((prev >> 8) ^ t.table[0][prev & 0xFF]);
        }
    }
    return t;
}

const CrcTables kCrc = MakeCrcTables();

}  // namespace

uint16_t LzhCrc16(uint16_t crc, const uint8_t* data, size_t size) {
    unsigned c = crc;
    while (size >= 8) {
        c ^= data[0] | (data[1] << 8);
        c = kCrc.table[7][c & 0xFF] ^ kCrc.table[6][c >> 8] ^ kCrc.table[5][data[2]] ^
            kCrc.table[4][data[3]] ^ kCrc.table[3][data[4]] ^ kCrc.table[2][data[5]] ^
            kCrc.table[1][data[6]] ^ kCrc.table[0][data[7]];
        data += 8;
        size -= 8;
    }
    while (size--) c = (c >> 8) ^ kCrc.table[0][(c ^ *data++) & 0xFF];
    return static_cast<uint16_t>(c);
}

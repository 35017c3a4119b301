// The RAR 2.0 method: LZ with Huffman tables that each table record may carry
// over as differences from the previous ones, and an audio mode that predicts
// each byte of up to four interleaved channels.
#include <cstdlib>
#include <cstring>

#include "archivers/rar_legacy/rar_legacy_state.h"

namespace rar_legacy {

namespace {

const uint8_t kLengthBase[28] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  10,  12,  14,  16,  20,
                                 24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
const uint8_t kLengthBits[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
const uint32_t kDistBase[kDistCodes20] = {
    0,     1,     2,     3,     4,     6,     8,      12,     16,     24,     32,     48,
    64,    96,    128,   192,   256,   384,   512,    768,    1024,   1536,   2048,   3072,
    4096,  6144,  8192,  12288, 16384, 24576, 32768,  49152,  65536,  98304,  131072, 196608,
    262144, 327680, 393216, 458752, 524288, 589824, 655360, 720896, 786432, 851968, 917504, 983040};
const uint8_t kDistBits[kDistCodes20] = {0,  0,  0,  0,  1,  1,  2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
                                         7,  7,  8,  8,  9,  9,  10, 10, 11, 11, 12, 12, 13, 13, 14, 14,
                                         15, 15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
const uint8_t kShortBase[8] = {0, 4, 8, 16, 32, 64, 128, 192};
const uint8_t kShortBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};
const unsigned kBitLengthCodes20 = 19;
const size_t kWriteRoom = 0x200;

bool ReadTables20(Unpacker& u) {
    State20& s = u.s20;
    BitInput& in = u.in;
    in.Check();
    if (in.Overrun()) return false;
    uint32_t field = in.GetBits();
    s.audio = (field & 0x8000) != 0;
    if (!(field & 0x4000)) std::memset(s.old_table, 0, sizeof(s.old_table));
    in.AddBits(2);
    unsigned table_size;
    if (s.audio) {
        s.channels = ((field >> 12) & 3) + 1;
        if (s.channel >= s.channels) s.channel = 0;
        in.AddBits(2);
        table_size = kAudioCodes20 * s.channels;
    } else {
        table_size = kTableSize20;
    }
    uint8_t bit_lengths[kBitLengthCodes20];
    for (unsigned i = 0; i < kBitLengthCodes20; i++) {
        bit_lengths[i] = uint8_t(in.GetBits() >> 12);
        in.AddBits(4);
    }
    HuffmanTable& lengths_table = s.rep;  // rebuilt below
    BuildHuffmanTable(lengths_table, bit_lengths, kBitLengthCodes20);

    uint8_t table[kAudioCodes20 * 4];
    for (unsigned i = 0; i < table_size;) {
        in.Check();
        if (in.Overrun()) return false;
        unsigned number = DecodeSymbol(in, lengths_table);
        if (number < 16) {
            table[i] = uint8_t((number + s.old_table[i]) & 0xf);
            i++;
        } else if (number == 16) {
            unsigned count = (in.GetBits() >> 14) + 3;
            in.AddBits(2);
            if (i == 0) return false;
            while (count-- > 0 && i < table_size) {
                table[i] = table[i - 1];
                i++;
            }
        } else {
            unsigned count;
            if (number == 17) {
                count = (in.GetBits() >> 13) + 3;
                in.AddBits(3);
            } else {
                count = (in.GetBits() >> 9) + 11;
                in.AddBits(7);
            }
            while (count-- > 0 && i < table_size) table[i++] = 0;
        }
    }
    if (in.Overrun()) return false;
    s.tables_read = true;
    if (s.audio) {
        for (unsigned i = 0; i < s.channels; i++)
            BuildHuffmanTable(s.audio_tables[i], table + i * kAudioCodes20, kAudioCodes20);
    } else {
        BuildHuffmanTable(s.main, table, kMainCodes20);
        BuildHuffmanTable(s.dist, table + kMainCodes20, kDistCodes20);
        BuildHuffmanTable(s.rep, table + kMainCodes20 + kDistCodes20, kRepCodes20);
    }
    std::memcpy(s.old_table, table, table_size);
    return true;
}

uint8_t DecodeAudio(State20& s, int delta) {
    AudioChannel20& v = s.audio_channels[s.channel];
    v.byte_count++;
    v.d[3] = v.d[2];
    v.d[2] = v.d[1];
    v.d[1] = v.last_delta - v.d[0];
    v.d[0] = v.last_delta;
    int predicted = 8 * v.last_char + v.k[0] * v.d[0] + v.k[1] * v.d[1] + v.k[2] * v.d[2] + v.k[3] * v.d[3] +
                    v.k[4] * s.channel_delta;
    predicted = (predicted >> 3) & 0xff;
    unsigned ch = unsigned(predicted - delta);
    int d = int(int8_t(uint8_t(delta))) * 8;
    v.dif[0] += unsigned(std::abs(d));
    v.dif[1] += unsigned(std::abs(d - v.d[0]));
    v.dif[2] += unsigned(std::abs(d + v.d[0]));
    v.dif[3] += unsigned(std::abs(d - v.d[1]));
    v.dif[4] += unsigned(std::abs(d + v.d[1]));
    v.dif[5] += unsigned(std::abs(d - v.d[2]));
    v.dif[6] += unsigned(std::abs(d + v.d[2]));
    v.dif[7] += unsigned(std::abs(d - v.d[3]));
    v.dif[8] += unsigned(std::abs(d + v.d[3]));
    v.dif[9] += unsigned(std::abs(d - s.channel_delta));
    v.dif[10] += unsigned(std::abs(d + s.channel_delta));
    s.channel_delta = v.last_delta = int(int8_t(uint8_t(ch - unsigned(v.last_char))));
    v.last_char = int(ch & 0xff);
    if ((v.byte_count & 0x1f) == 0) {
        // Every 32 bytes, nudge the coefficient whose use would have predicted best.
        unsigned min_dif = v.dif[0], best = 0;
        v.dif[0] = 0;
        for (unsigned i = 1; i < 11; i++) {
            if (v.dif[i] < min_dif) {
                min_dif = v.dif[i];
                best = i;
            }
            v.dif[i] = 0;
        }
        if (best != 0) {
            int& k = v.k[(best - 1) / 2];
            if (best & 1) {
                if (k >= -16) k--;
            } else {
                if (k < 16) k++;
            }
        }
    }
    return uint8_t(ch);
}

void CopyString20(Unpacker& u, uint32_t length, uint32_t distance) {
    u.last_dist = u.old_dist[u.old_dist_ptr++ & 3] = distance;
    u.last_length = length;
    CopyString(u, length, distance);
}

// At the end of a member the stream may already switch tables for the next
// member of a solid archive.
void ReadLastTables(Unpacker& u) {
    State20& s = u.s20;
    u.in.Check();
    if (!u.in.HasData() || u.in.Overrun()) return;
    if (s.audio) {
        if (DecodeSymbol(u.in, s.audio_tables[s.channel]) == 256) ReadTables20(u);
    } else if (DecodeSymbol(u.in, s.main) == 269) {
        ReadTables20(u);
    }
}

}  // namespace

void Unpack20(Unpacker& u, bool solid) {
    State20& s = u.s20;
    if (!solid) {
        s.tables_read = false;
        s.audio = false;
        s.channel_delta = 0;
        s.channel = 0;
        s.channels = 1;
        std::memset(s.audio_channels, 0, sizeof(s.audio_channels));
        std::memset(s.old_table, 0, sizeof(s.old_table));
        std::memset(s.audio_tables, 0, sizeof(s.audio_tables));
    }
    if (!solid || !s.tables_read) {
        if (!ReadTables20(u)) return;
    }
    BitInput& in = u.in;
    while (u.produced < u.dest_size) {
        in.Check();
        if (in.ConsumedPastEnd()) break;
        if (NearWritePointer(u, kWriteRoom)) {
            WriteArea(u, u.wr_ptr, u.unp_ptr);
            u.wr_ptr = u.unp_ptr;
            if (u.stopped) return;
        }
        if (s.audio) {
            unsigned number = DecodeSymbol(in, s.audio_tables[s.channel]);
            if (number == 256) {
                if (!ReadTables20(u)) break;
                continue;
            }
            PutByte(u, DecodeAudio(s, int(number)));
            if (++s.channel == s.channels) s.channel = 0;
            continue;
        }
        unsigned number = DecodeSymbol(in, s.main);
        if (number < 256) {
            PutByte(u, uint8_t(number));
            continue;
        }
        if (number > 269) {
            number -= 270;
            uint32_t length = kLengthBase[number] + 3u;
            unsigned bits = kLengthBits[number];
            if (bits > 0) {
                length += in.GetBits() >> (16 - bits);
                in.AddBits(bits);
            }
            unsigned dist_number = DecodeSymbol(in, s.dist);
            if (dist_number >= kDistCodes20) dist_number = 0;
            uint32_t distance = kDistBase[dist_number] + 1;
            bits = kDistBits[dist_number];
            if (bits > 0) {
                distance += in.GetBits() >> (16 - bits);
                in.AddBits(bits);
            }
            if (distance >= 0x2000) {
                length++;
                if (distance >= 0x40000) length++;
            }
            CopyString20(u, length, distance);
            continue;
        }
        if (number == 269) {
            if (!ReadTables20(u)) break;
            continue;
        }
        if (number == 256) {
            CopyString20(u, u.last_length, u.last_dist);
            continue;
        }
        if (number < 261) {
            uint32_t distance = u.old_dist[(u.old_dist_ptr - (number - 256)) & 3];
            unsigned length_number = DecodeSymbol(in, s.rep);
            uint32_t length = kLengthBase[length_number] + 2u;
            unsigned bits = kLengthBits[length_number];
            if (bits > 0) {
                length += in.GetBits() >> (16 - bits);
                in.AddBits(bits);
            }
            if (distance >= 0x101) {
                length++;
                if (distance >= 0x2000) {
                    length++;
                    if (distance >= 0x40000) length++;
                }
            }
            CopyString20(u, length, distance);
            continue;
        }
        // 261..268: short matches of two bytes.
        number -= 261;
        uint32_t distance = kShortBase[number] + 1u;
        unsigned bits = kShortBits[number];
        if (bits > 0) {
            distance += in.GetBits() >> (16 - bits);
            in.AddBits(bits);
        }
        CopyString20(u, 2, distance);
    }
    if (u.in.ConsumedPastEnd()) u.damaged = true;
    if (u.produced >= u.dest_size) ReadLastTables(u);
    WriteArea(u, u.wr_ptr, u.unp_ptr);
    u.wr_ptr = u.unp_ptr;
}

}  // namespace rar_legacy

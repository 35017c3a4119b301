// The RAR 2.9 method (used unchanged by RAR 3.x and 4.x): blocks of LZ with
// Huffman tables or of PPMd, switched by table records inside the stream, and
// filter records that transform decoded blocks before they are written.
#include <cstring>
#include <vector>

#include "archivers/rar_legacy/rar_legacy_state.h"

namespace rar_legacy {

namespace {

const uint8_t kLengthBase[28] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  10,  12,  14,  16,  20,
                                 24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
const uint8_t kLengthBits[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
const uint8_t kShortBase[8] = {0, 4, 8, 16, 32, 64, 128, 192};
const uint8_t kShortBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};
// Repeating the previous low distance bits: that many times after code 16.
const unsigned kLowDistRepeat = 16;
// Keep this many bytes between the decoding position and unwritten data: more
// than the longest match.
const size_t kWriteRoom = 0x200;

struct DistanceSlots {
    uint32_t base[kDistCodes29];
    uint8_t bits[kDistCodes29];
    DistanceSlots() {
        // Four slots without extra bits, two for each of 1..15 bits, then 14
        // slots of 16 bits and 12 of 18 bits.
        static const uint8_t kSlotsPerBits[19] = {4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 14, 0, 12};
        uint32_t dist = 0;
        unsigned slot = 0;
        for (unsigned b = 0; b < 19; b++)
            for (unsigned j = 0; j < kSlotsPerBits[b]; j++, slot++) {
                base[slot] = dist;
                bits[slot] = uint8_t(b);
                dist += 1u << b;
            }
    }
};
const DistanceSlots kDist;

void InsertOldDist(Unpacker& u, uint32_t distance) {
    u.old_dist[3] = u.old_dist[2];
    u.old_dist[2] = u.old_dist[1];
    u.old_dist[1] = u.old_dist[0];
    u.old_dist[0] = distance;
}

bool ReadTables29(Unpacker& u) {
    State29& s = u.s29;
    BitInput& in = u.in;
    in.Check();
    if (in.Overrun()) return false;
    in.AlignToByte();
    uint32_t field = in.GetBits();
    if (field & 0x8000) {
        s.ppm_block = true;
        PpmInitResult r = PpmStartBlock(u.ppm, in, &s.ppm_escape);
        if (r == PpmInitResult::out_of_memory) u.out_of_memory = true;
        return r == PpmInitResult::ok;
    }
    s.ppm_block = false;
    s.prev_low_dist = 0;
    s.low_dist_repeat = 0;
    // Without the "keep" bit, the new lengths are not differences from the old ones.
    if (!(field & 0x4000)) std::memset(s.old_table, 0, sizeof(s.old_table));
    in.AddBits(2);

    uint8_t bit_lengths[20];
    for (unsigned i = 0; i < 20;) {
        unsigned length = in.GetBits() >> 12;
        in.AddBits(4);
        if (length != 15) {
            bit_lengths[i++] = uint8_t(length);
            continue;
        }
        unsigned zeros = in.GetBits() >> 12;
        in.AddBits(4);
        if (zeros == 0) {
            bit_lengths[i++] = 15;
        } else {
            zeros += 2;
            while (zeros-- > 0 && i < 20) bit_lengths[i++] = 0;
        }
    }
    HuffmanTable& lengths_table = s.rep;  // rebuilt below, so it can hold the length code meanwhile
    BuildHuffmanTable(lengths_table, bit_lengths, 20);

    uint8_t table[kTableSize29];
    for (unsigned i = 0; i < kTableSize29;) {
        in.Check();
        if (in.Overrun()) return false;
        unsigned number = DecodeSymbol(in, lengths_table);
        if (number < 16) {
            table[i] = uint8_t((number + s.old_table[i]) & 0xf);
            i++;
            continue;
        }
        unsigned count;
        if (number == 16 || number == 18) {
            count = (in.GetBits() >> 13) + 3;
            in.AddBits(3);
        } else {
            count = (in.GetBits() >> 9) + 11;
            in.AddBits(7);
        }
        if (number < 18) {
            // Repeats the previous length, which the first one does not have.
            if (i == 0) return false;
            while (count-- > 0 && i < kTableSize29) {
                table[i] = table[i - 1];
                i++;
            }
        } else {
            while (count-- > 0 && i < kTableSize29) table[i++] = 0;
        }
    }
    if (in.Overrun()) return false;
    s.tables_read = true;
    BuildHuffmanTable(s.main, table, kMainCodes29);
    BuildHuffmanTable(s.dist, table + kMainCodes29, kDistCodes29);
    BuildHuffmanTable(s.low_dist, table + kMainCodes29 + kDistCodes29, kLowDistCodes29);
    BuildHuffmanTable(s.rep, table + kMainCodes29 + kDistCodes29 + kLowDistCodes29, kRepCodes29);
    std::memcpy(s.old_table, table, sizeof(table));
    return true;
}

// Code 256: the end of a block. Either new tables follow, or the member ends
// (and says whether the next member of a solid archive starts with new tables).
bool ReadEndOfBlock(Unpacker& u, bool* end_of_file) {
    BitInput& in = u.in;
    uint32_t field = in.GetBits();
    bool new_table, new_file = false;
    if (field & 0x8000) {
        new_table = true;
        in.AddBits(1);
    } else {
        new_file = true;
        new_table = (field & 0x4000) != 0;
        in.AddBits(2);
    }
    u.s29.tables_read = !new_table;
    if (new_file) {
        *end_of_file = true;
        return true;
    }
    return !new_table || ReadTables29(u);
}

// A filter record: a first byte with flags and a length, then that many bytes.
template <typename NextByte>
bool ReadFilterRecord(Unpacker& u, NextByte next_byte) {
    int first = next_byte();
    if (first < 0) return false;
    unsigned length = (unsigned(first) & 7) + 1;
    if (length == 7) {
        int b = next_byte();
        if (b < 0) return false;
        length = unsigned(b) + 7;
    } else if (length == 8) {
        int b1 = next_byte();
        int b2 = next_byte();
        if (b1 < 0 || b2 < 0) return false;
        length = unsigned(b1) * 256 + unsigned(b2);
    }
    if (length == 0) return false;
    std::vector<uint8_t> code(length);
    for (unsigned i = 0; i < length; i++) {
        int b = next_byte();
        if (b < 0) return false;
        code[i] = uint8_t(b);
    }
    return AddFilter(u, unsigned(first), code.data(), length);
}

bool ReadFilterLz(Unpacker& u) {
    return ReadFilterRecord(u, [&u]() -> int {
        u.in.Check();
        if (u.in.Overrun()) return -1;
        int b = int(u.in.GetBits() >> 8);
        u.in.AddBits(8);
        return b;
    });
}

bool ReadFilterPpm(Unpacker& u) {
    return ReadFilterRecord(u, [&u]() -> int { return PpmDecodeChar(u.ppm); });
}

enum class Step { go_on, end_of_file, failed };

Step DecodeLzSymbol(Unpacker& u) {
    State29& s = u.s29;
    BitInput& in = u.in;
    unsigned number = DecodeSymbol(in, s.main);
    if (number < 256) {
        PutByte(u, uint8_t(number));
        return Step::go_on;
    }
    if (number >= 271) {
        number -= 271;
        uint32_t length = kLengthBase[number] + 3u;
        unsigned bits = kLengthBits[number];
        if (bits > 0) {
            length += in.GetBits() >> (16 - bits);
            in.AddBits(bits);
        }
        unsigned dist_number = DecodeSymbol(in, s.dist);
        uint32_t distance = kDist.base[dist_number] + 1;
        bits = kDist.bits[dist_number];
        if (bits > 0) {
            if (dist_number > 9) {
                if (bits > 4) {
                    distance += (in.GetBits() >> (20 - bits)) << 4;
                    in.AddBits(bits - 4);
                }
                if (s.low_dist_repeat > 0) {
                    s.low_dist_repeat--;
                    distance += s.prev_low_dist;
                } else {
                    unsigned low = DecodeSymbol(in, s.low_dist);
                    if (low == 16) {
                        s.low_dist_repeat = kLowDistRepeat - 1;
                        distance += s.prev_low_dist;
                    } else {
                        distance += low;
                        s.prev_low_dist = low;
                    }
                }
            } else {
                distance += in.GetBits() >> (16 - bits);
                in.AddBits(bits);
            }
        }
        if (distance >= 0x2000) {
            length++;
            if (distance >= 0x40000) length++;
        }
        InsertOldDist(u, distance);
        u.last_length = length;
        CopyString(u, length, distance);
        return Step::go_on;
    }
    if (number == 256) {
        bool end_of_file = false;
        if (!ReadEndOfBlock(u, &end_of_file)) return Step::failed;
        return end_of_file ? Step::end_of_file : Step::go_on;
    }
    if (number == 257) return ReadFilterLz(u) ? Step::go_on : Step::failed;
    if (number == 258) {
        if (u.last_length != 0) CopyString(u, u.last_length, u.old_dist[0]);
        return Step::go_on;
    }
    if (number < 263) {
        unsigned index = number - 259;
        uint32_t distance = u.old_dist[index];
        for (unsigned i = index; i > 0; i--) u.old_dist[i] = u.old_dist[i - 1];
        u.old_dist[0] = distance;
        unsigned length_number = DecodeSymbol(in, s.rep);
        uint32_t length = kLengthBase[length_number] + 2u;
        unsigned bits = kLengthBits[length_number];
        if (bits > 0) {
            length += in.GetBits() >> (16 - bits);
            in.AddBits(bits);
        }
        u.last_length = length;
        CopyString(u, length, distance);
        return Step::go_on;
    }
    // 263..270: short matches of two bytes.
    number -= 263;
    uint32_t distance = kShortBase[number] + 1u;
    unsigned bits = kShortBits[number];
    if (bits > 0) {
        distance += in.GetBits() >> (16 - bits);
        in.AddBits(bits);
    }
    InsertOldDist(u, distance);
    u.last_length = 2;
    CopyString(u, 2, distance);
    return Step::go_on;
}

Step DecodePpmSymbol(Unpacker& u) {
    State29& s = u.s29;
    int ch = PpmDecodeChar(u.ppm);
    if (ch < 0) return Step::failed;
    if (ch == s.ppm_escape) {
        int next = PpmDecodeChar(u.ppm);
        switch (next) {
            case -1: return Step::failed;
            case 0: return ReadTables29(u) ? Step::go_on : Step::failed;
            case 2: return Step::end_of_file;
            case 3: return ReadFilterPpm(u) ? Step::go_on : Step::failed;
            case 4: {
                // A match: three bytes of distance and one of length.
                uint32_t distance = 0, length = 0;
                for (int i = 0; i < 4; i++) {
                    int b = PpmDecodeChar(u.ppm);
                    if (b < 0) return Step::failed;
                    if (i == 3)
                        length = uint32_t(b);
                    else
                        distance = (distance << 8) + uint32_t(b);
                }
                CopyString(u, length + 32, distance + 2);
                return Step::go_on;
            }
            case 5: {
                // A run of the previous byte.
                int length = PpmDecodeChar(u.ppm);
                if (length < 0) return Step::failed;
                CopyString(u, uint32_t(length) + 4, 1);
                return Step::go_on;
            }
            default:
                // 1: the escape byte itself.
                break;
        }
    }
    PutByte(u, uint8_t(ch));
    return Step::go_on;
}

// After the last byte of a member the stream still holds its end marker, which
// tells whether the next member of a solid archive starts with new tables.
// Read it (and any table switch before it) without decoding further data.
void ReadMemberEnd(Unpacker& u) {
    State29& s = u.s29;
    for (int guard = 0; guard < 16; guard++) {
        u.in.Check();
        if (!u.in.HasData() || u.in.Overrun()) return;
        if (s.ppm_block) {
            int ch = PpmDecodeChar(u.ppm);
            if (ch != s.ppm_escape) return;
            int next = PpmDecodeChar(u.ppm);
            if (next != 0) return;
            if (!ReadTables29(u)) return;
            continue;
        }
        size_t addr = u.in.addr;
        unsigned bit = u.in.bit;
        unsigned number = DecodeSymbol(u.in, s.main);
        if (number != 256) {
            u.in.addr = addr;
            u.in.bit = bit;
            return;
        }
        bool end_of_file = false;
        if (!ReadEndOfBlock(u, &end_of_file) || end_of_file) return;
    }
}

}  // namespace

void Unpack29(Unpacker& u, bool solid) {
    State29& s = u.s29;
    if (!solid) {
        s.tables_read = false;
        std::memset(s.old_table, 0, sizeof(s.old_table));
        s.ppm_block = false;
        s.ppm_escape = 2;
        s.prev_low_dist = 0;
        s.low_dist_repeat = 0;
        u.ppm.ready = false;
    }
    ResetFilters(s.filters, solid);
    if (!solid || !s.tables_read) {
        if (!ReadTables29(u)) return;
    }
    for (;;) {
        u.in.Check();
        // Stop as soon as the data has run out rather than decoding the
        // zeros after it (PPMd could make many bytes of them).
        if (u.in.ConsumedPastEnd()) {
            u.damaged = true;
            break;
        }
        if (NearWritePointer(u, kWriteRoom)) {
            WriteBuffer29(u);
            if (u.stopped) return;
        }
        if (u.produced >= u.dest_size) {
            if (u.in.ConsumedPastEnd()) u.damaged = true;
            ReadMemberEnd(u);
            break;
        }
        Step step = s.ppm_block ? DecodePpmSymbol(u) : DecodeLzSymbol(u);
        if (step != Step::go_on) break;
    }
    WriteBuffer29(u);
}

}  // namespace rar_legacy

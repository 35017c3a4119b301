// The RAR 1.5 method: LZ whose literals, lengths and distance positions are
// coded with fixed code tables over symbol orders that adapt as they are used,
// switched by running averages of what the stream recently contained.
#include <cstring>

#include "archivers/rar_legacy/rar_legacy_state.h"

namespace rar_legacy {

namespace {

// Each code table: the left-aligned upper bounds of the codes of each length
// (starting at the given length), and the first position for each length.
struct FixedCode {
    unsigned start;
    const uint32_t* bounds;
    const uint32_t* positions;
};

const uint32_t kDecL1[] = {0x8000, 0xa000, 0xc000, 0xd000, 0xe000, 0xea00, 0xee00, 0xf000, 0xf200, 0xf200, 0xffff};
const uint32_t kPosL1[] = {0, 0, 0, 2, 3, 5, 7, 11, 16, 20, 24, 32, 32};
const uint32_t kDecL2[] = {0xa000, 0xc000, 0xd000, 0xe000, 0xea00, 0xee00, 0xf000, 0xf200, 0xf240, 0xffff};
const uint32_t kPosL2[] = {0, 0, 0, 0, 5, 7, 9, 13, 18, 22, 26, 34, 36};
const uint32_t kDecHf0[] = {0x8000, 0xc000, 0xe000, 0xf200, 0xf200, 0xf200, 0xf200, 0xf200, 0xffff};
const uint32_t kPosHf0[] = {0, 0, 0, 0, 0, 8, 16, 24, 33, 33, 33, 33, 33};
const uint32_t kDecHf1[] = {0x2000, 0xc000, 0xe000, 0xf000, 0xf200, 0xf200, 0xf7e0, 0xffff};
const uint32_t kPosHf1[] = {0, 0, 0, 0, 0, 0, 4, 44, 60, 76, 80, 80, 127};
const uint32_t kDecHf2[] = {0x1000, 0x2400, 0x8000, 0xc000, 0xfa00, 0xffff, 0xffff, 0xffff};
const uint32_t kPosHf2[] = {0, 0, 0, 0, 0, 0, 2, 7, 53, 117, 233, 0, 0};
const uint32_t kDecHf3[] = {0x800, 0x2400, 0xee00, 0xfe80, 0xffff, 0xffff, 0xffff};
const uint32_t kPosHf3[] = {0, 0, 0, 0, 0, 0, 0, 2, 16, 218, 251, 0, 0};
const uint32_t kDecHf4[] = {0xff00, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff};
const uint32_t kPosHf4[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0};

const FixedCode kL1 = {2, kDecL1, kPosL1};
const FixedCode kL2 = {3, kDecL2, kPosL2};
const FixedCode kHf0 = {4, kDecHf0, kPosHf0};
const FixedCode kHf1 = {5, kDecHf1, kPosHf1};
const FixedCode kHf2 = {5, kDecHf2, kPosHf2};
const FixedCode kHf3 = {6, kDecHf3, kPosHf3};
const FixedCode kHf4 = {8, kDecHf4, kPosHf4};

const size_t kWriteRoom = 0x200;

// Every bounds table ends with 0xffff, above any 16-bit field with its low
// bits cleared, so the scan stops inside the table and the position index
// stays below 13.
unsigned DecodeFixed(BitInput& in, const FixedCode& code) {
    uint32_t field = in.GetBits() & 0xfff0;
    unsigned length = code.start;
    unsigned i = 0;
    while (code.bounds[i] <= field) {
        length++;
        i++;
    }
    in.AddBits(length);
    return ((field - (i ? code.bounds[i - 1] : 0)) >> (16 - length)) + code.positions[length];
}

void CorrectOrder(uint16_t* char_set, uint8_t* num_to_place) {
    for (int i = 7; i >= 0; i--)
        for (int j = 0; j < 32; j++, char_set++) *char_set = uint16_t((*char_set & ~0xff) | i);
    std::memset(num_to_place, 0, 256);
    for (int i = 6; i >= 0; i--) num_to_place[i] = uint8_t((7 - i) * 32);
}

void InitOrders(State15& s) {
    for (unsigned i = 0; i < 256; i++) {
        s.ch_set[i] = s.ch_set_b[i] = uint16_t(i << 8);
        s.ch_set_a[i] = uint16_t(i);
        s.ch_set_c[i] = uint16_t(((~i + 1) & 0xff) << 8);
    }
    std::memset(s.n_to_pl, 0, sizeof(s.n_to_pl));
    std::memset(s.n_to_pl_b, 0, sizeof(s.n_to_pl_b));
    std::memset(s.n_to_pl_c, 0, sizeof(s.n_to_pl_c));
    CorrectOrder(s.ch_set_b, s.n_to_pl_b);
}

void CopyString15(Unpacker& u, uint32_t distance, uint32_t length) { CopyString(u, length, distance); }

void GetFlags(Unpacker& u) {
    State15& s = u.s15;
    unsigned place = DecodeFixed(u.in, kHf2);
    if (place >= 256) return;
    unsigned flags, new_place;
    for (;;) {
        flags = s.ch_set_c[place];
        s.flag_buf = flags >> 8;
        new_place = s.n_to_pl_c[flags++ & 0xff]++;
        if ((flags & 0xff) != 0) break;
        CorrectOrder(s.ch_set_c, s.n_to_pl_c);
    }
    s.ch_set_c[place] = s.ch_set_c[new_place];
    s.ch_set_c[new_place] = uint16_t(flags);
}

void ShortLz(Unpacker& u) {
    static const unsigned kShortLen1[16] = {1, 3, 4, 4, 5, 6, 7, 8, 8, 4, 4, 5, 6, 6, 4, 0};
    static const unsigned kShortXor1[16] = {0,    0xa0, 0xd0, 0xe0, 0xf0, 0xf8, 0xfc, 0xfe,
                                            0xff, 0xc0, 0x80, 0x90, 0x98, 0x9c, 0xb0, 0};
    static const unsigned kShortLen2[16] = {2, 3, 3, 3, 4, 4, 5, 6, 6, 4, 4, 5, 6, 6, 4, 0};
    static const unsigned kShortXor2[16] = {0,    0x40, 0x60, 0xa0, 0xd0, 0xe0, 0xf0, 0xf8,
                                            0xfc, 0xc0, 0x80, 0x90, 0x98, 0x9c, 0xb0, 0};
    State15& s = u.s15;
    BitInput& in = u.in;
    s.num_huf = 0;
    uint32_t field = in.GetBits();
    if (s.l_count == 2) {
        in.AddBits(1);
        if (field >= 0x8000) {
            CopyString15(u, u.last_dist, u.last_length);
            return;
        }
        field <<= 1;
        s.l_count = 0;
    }
    field = (field >> 8) & 0xff;
    unsigned length;
    // One code's length depends on a flag that the stream itself can toggle.
    if (s.avr_ln1 < 37) {
        for (length = 0;; length++) {
            unsigned bits = length == 1 ? s.buf60 + 3 : kShortLen1[length];
            if (((field ^ kShortXor1[length]) & (~(0xffu >> bits) & 0xff)) == 0) {
                in.AddBits(bits);
                break;
            }
        }
    } else {
        for (length = 0;; length++) {
            unsigned bits = length == 3 ? s.buf60 + 3 : kShortLen2[length];
            if (((field ^ kShortXor2[length]) & (~(0xffu >> bits) & 0xff)) == 0) {
                in.AddBits(bits);
                break;
            }
        }
    }

    if (length >= 9) {
        if (length == 9) {
            s.l_count++;
            CopyString15(u, u.last_dist, u.last_length);
            return;
        }
        if (length == 14) {
            s.l_count = 0;
            length = DecodeFixed(in, kL2) + 5;
            uint32_t distance = (in.GetBits() >> 1) | 0x8000;
            in.AddBits(15);
            u.last_length = length;
            u.last_dist = distance;
            CopyString15(u, distance, length);
            return;
        }
        s.l_count = 0;
        unsigned save_length = length;
        uint32_t distance = u.old_dist[(u.old_dist_ptr - (length - 9)) & 3];
        length = DecodeFixed(in, kL1) + 2;
        if (length == 0x101 && save_length == 10) {
            s.buf60 ^= 1;
            return;
        }
        if (distance > 256) length++;
        if (distance >= s.max_dist3) length++;
        u.old_dist[u.old_dist_ptr++] = distance;
        u.old_dist_ptr &= 3;
        u.last_length = length;
        u.last_dist = distance;
        CopyString15(u, distance, length);
        return;
    }

    s.l_count = 0;
    s.avr_ln1 += length;
    s.avr_ln1 -= s.avr_ln1 >> 4;

    int place = int(DecodeFixed(in, kHf2) & 0xff);
    uint32_t distance = s.ch_set_a[place];
    if (--place != -1) {
        uint16_t last = s.ch_set_a[place];
        s.ch_set_a[place + 1] = last;
        s.ch_set_a[place] = uint16_t(distance);
    }
    length += 2;
    u.old_dist[u.old_dist_ptr++] = ++distance;
    u.old_dist_ptr &= 3;
    u.last_length = length;
    u.last_dist = distance;
    CopyString15(u, distance, length);
}

void LongLz(Unpacker& u) {
    State15& s = u.s15;
    BitInput& in = u.in;
    s.num_huf = 0;
    s.nlzb += 16;
    if (s.nlzb > 0xff) {
        s.nlzb = 0x90;
        s.nhfb >>= 1;
    }
    unsigned old_avr2 = s.avr_ln2;

    unsigned length;
    uint32_t field = in.GetBits();
    if (s.avr_ln2 >= 122) {
        length = DecodeFixed(in, kL2);
    } else if (s.avr_ln2 >= 64) {
        length = DecodeFixed(in, kL1);
    } else if (field < 0x100) {
        length = field;
        in.AddBits(16);
    } else {
        for (length = 0; ((field << length) & 0x8000) == 0; length++) {
        }
        in.AddBits(length + 1);
    }
    s.avr_ln2 += length;
    s.avr_ln2 -= s.avr_ln2 >> 5;

    unsigned place;
    if (s.avr_plc_b > 0x28ff)
        place = DecodeFixed(in, kHf2);
    else if (s.avr_plc_b > 0x6ff)
        place = DecodeFixed(in, kHf1);
    else
        place = DecodeFixed(in, kHf0);
    s.avr_plc_b += place;
    s.avr_plc_b -= s.avr_plc_b >> 8;

    uint32_t distance;
    unsigned new_place;
    for (;;) {
        distance = s.ch_set_b[place & 0xff];
        new_place = s.n_to_pl_b[distance++ & 0xff]++;
        if (distance & 0xff) break;
        CorrectOrder(s.ch_set_b, s.n_to_pl_b);
    }
    s.ch_set_b[place & 0xff] = s.ch_set_b[new_place];
    s.ch_set_b[new_place] = uint16_t(distance);

    distance = ((distance & 0xff00) | (in.GetBits() >> 8)) >> 1;
    in.AddBits(7);

    unsigned old_avr3 = s.avr_ln3;
    if (length != 1 && length != 4) {
        if (length == 0 && distance <= s.max_dist3) {
            s.avr_ln3++;
            s.avr_ln3 -= s.avr_ln3 >> 8;
        } else if (s.avr_ln3 > 0) {
            s.avr_ln3--;
        }
    }
    length += 3;
    if (distance >= s.max_dist3) length++;
    if (distance <= 256) length += 8;
    if (old_avr3 > 0xb0 || (s.avr_plc >= 0x2a00 && old_avr2 < 0x40))
        s.max_dist3 = 0x7f00;
    else
        s.max_dist3 = 0x2001;
    u.old_dist[u.old_dist_ptr++] = distance;
    u.old_dist_ptr &= 3;
    u.last_length = length;
    u.last_dist = distance;
    CopyString15(u, distance, length);
}

void HuffDecode(Unpacker& u) {
    State15& s = u.s15;
    BitInput& in = u.in;
    uint32_t field = in.GetBits();
    int place;
    if (s.avr_plc > 0x75ff)
        place = int(DecodeFixed(in, kHf4));
    else if (s.avr_plc > 0x5dff)
        place = int(DecodeFixed(in, kHf3));
    else if (s.avr_plc > 0x35ff)
        place = int(DecodeFixed(in, kHf2));
    else if (s.avr_plc > 0x0dff)
        place = int(DecodeFixed(in, kHf1));
    else
        place = int(DecodeFixed(in, kHf0));
    place &= 0xff;
    if (s.st_mode) {
        if (place == 0 && field > 0xfff) place = 0x100;
        if (--place == -1) {
            field = in.GetBits();
            in.AddBits(1);
            if (field & 0x8000) {
                s.num_huf = 0;
                s.st_mode = false;
                return;
            }
            uint32_t length = (field & 0x4000) ? 4 : 3;
            in.AddBits(1);
            uint32_t distance = DecodeFixed(in, kHf2);
            distance = (distance << 5) | (in.GetBits() >> 11);
            in.AddBits(5);
            CopyString15(u, distance, length);
            return;
        }
    } else if (s.num_huf++ >= 16 && s.flags_count == 0) {
        s.st_mode = true;
    }
    s.avr_plc += unsigned(place);
    s.avr_plc -= s.avr_plc >> 8;
    s.nhfb += 16;
    if (s.nhfb > 0xff) {
        s.nhfb = 0x90;
        s.nlzb >>= 1;
    }

    PutByte(u, uint8_t(s.ch_set[place] >> 8));

    unsigned cur, new_place;
    for (;;) {
        cur = s.ch_set[place];
        new_place = s.n_to_pl[cur++ & 0xff]++;
        if ((cur & 0xff) > 0xa1)
            CorrectOrder(s.ch_set, s.n_to_pl);
        else
            break;
    }
    s.ch_set[place] = s.ch_set[new_place];
    s.ch_set[new_place] = uint16_t(cur);
}

}  // namespace

void Unpack15(Unpacker& u, bool solid) {
    State15& s = u.s15;
    if (!solid) {
        s.avr_plc_b = s.avr_ln1 = s.avr_ln2 = s.avr_ln3 = s.num_huf = s.buf60 = 0;
        s.avr_plc = 0x3500;
        s.max_dist3 = 0x2001;
        s.nhfb = s.nlzb = 0x80;
        InitOrders(s);
    }
    s.flags_count = 0;
    s.flag_buf = 0;
    s.st_mode = false;
    s.l_count = 0;

    if (u.produced < u.dest_size) {
        GetFlags(u);
        s.flags_count = 8;
    }
    while (u.produced < u.dest_size) {
        u.in.Check();
        if (u.in.ConsumedPastEnd()) break;
        if (NearWritePointer(u, kWriteRoom)) {
            WriteArea(u, u.wr_ptr, u.unp_ptr);
            u.wr_ptr = u.unp_ptr;
            if (u.stopped) return;
        }
        if (s.st_mode) {
            HuffDecode(u);
            continue;
        }
        if (--s.flags_count < 0) {
            GetFlags(u);
            s.flags_count = 7;
        }
        if (s.flag_buf & 0x80) {
            s.flag_buf = (s.flag_buf << 1) & 0xff;
            if (s.nlzb > s.nhfb)
                LongLz(u);
            else
                HuffDecode(u);
        } else {
            s.flag_buf = (s.flag_buf << 1) & 0xff;
            if (--s.flags_count < 0) {
                GetFlags(u);
                s.flags_count = 7;
            }
            if (s.flag_buf & 0x80) {
                s.flag_buf = (s.flag_buf << 1) & 0xff;
                if (s.nlzb > s.nhfb)
                    HuffDecode(u);
                else
                    LongLz(u);
            } else {
                s.flag_buf = (s.flag_buf << 1) & 0xff;
                ShortLz(u);
            }
        }
    }
    if (u.in.ConsumedPastEnd()) u.damaged = true;
    WriteArea(u, u.wr_ptr, u.unp_ptr);
    u.wr_ptr = u.unp_ptr;
}

}  // namespace rar_legacy

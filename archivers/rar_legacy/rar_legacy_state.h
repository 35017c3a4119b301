#pragma once
// The state one Unpacker keeps: the window, the output position, and what each
// method needs to carry from one member of a solid archive to the next.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "archivers/rar_legacy/rar_legacy_bit_input.h"
#include "archivers/rar_legacy/rar_legacy_filters.h"
#include "archivers/rar_legacy/rar_legacy_huffman.h"
#include "archivers/rar_legacy/rar_legacy_ppmd.h"
#include "archivers/rar_legacy/rar_legacy_unpack.h"

namespace rar_legacy {

// Every method decodes into one 4 MB window: the largest dictionary of these
// formats, and large enough that output leaves in big blocks.
const size_t kWindowSize = 0x400000;
const size_t kWindowMask = kWindowSize - 1;

// The RAR 2.9 tables: literals and lengths, distances, low distance bits,
// repeated-distance lengths.
const unsigned kMainCodes29 = 299, kDistCodes29 = 60, kLowDistCodes29 = 17, kRepCodes29 = 28;
const unsigned kTableSize29 = kMainCodes29 + kDistCodes29 + kLowDistCodes29 + kRepCodes29;
// The RAR 2.0 tables, and its audio mode's per-channel tables.
const unsigned kMainCodes20 = 298, kDistCodes20 = 48, kRepCodes20 = 28, kAudioCodes20 = 257;
const unsigned kTableSize20 = kMainCodes20 + kDistCodes20 + kRepCodes20;

struct AudioChannel20 {
    int k[5];
    int d[4];
    int last_delta;
    unsigned dif[11];
    unsigned byte_count;
    int last_char;
};

struct State29 {
    bool tables_read;
    bool ppm_block;
    int ppm_escape;
    unsigned prev_low_dist;
    unsigned low_dist_repeat;
    uint8_t old_table[kTableSize29];
    HuffmanTable main, dist, low_dist, rep;
    FilterState filters;
};

struct State20 {
    bool tables_read;
    bool audio;
    unsigned channels;
    unsigned channel;
    int channel_delta;
    AudioChannel20 audio_channels[4];
    uint8_t old_table[kAudioCodes20 * 4];
    HuffmanTable main, dist, rep;
    HuffmanTable audio_tables[4];
};

struct State15 {
    unsigned avr_plc, avr_plc_b, avr_ln1, avr_ln2, avr_ln3;
    unsigned num_huf, buf60, max_dist3, nhfb, nlzb;
    int flags_count;
    unsigned flag_buf;
    bool st_mode;
    unsigned l_count;
    uint16_t ch_set[256], ch_set_a[256], ch_set_b[256], ch_set_c[256];
    uint8_t n_to_pl[256], n_to_pl_b[256], n_to_pl_c[256];
};

struct Unpacker {
    unsigned version;
    bool started;     // a member was decoded since creation
    uint8_t* window;  // kWindowSize bytes
    size_t unp_ptr;   // next byte to decode
    size_t wr_ptr;    // next byte to hand to the sink

    BitInput in;
    ByteSink sink;
    uint64_t dest_size;  // bytes of the current member
    uint64_t produced;   // bytes decoded into the window for the current member
    uint64_t written;    // bytes handed over (or dropped past dest_size)
    bool stopped;        // the sink refused
    bool damaged;  // the packed data ran out before the member was complete
    bool unsupported;
    bool out_of_memory;

    uint32_t old_dist[4];
    unsigned old_dist_ptr;
    uint32_t last_dist;
    uint32_t last_length;

    State29 s29;
    State20 s20;
    State15 s15;
    PpmModel ppm;
};

// Hands window bytes [start, end) (wrapping at the window's end) to the sink,
// dropping whatever lies past the member's size.
void WriteArea(Unpacker& u, size_t start, size_t end);
void WriteData(Unpacker& u, const uint8_t* data, size_t size);

inline void CopyString(Unpacker& u, uint32_t length, uint32_t distance) {
    uint8_t* w = u.window;
    size_t dst = u.unp_ptr;
    size_t src = (dst - distance) & kWindowMask;
    u.produced += length;
    if (distance >= 8 && src + length + 8 < kWindowSize && dst + length + 8 < kWindowSize) {
        // Both ends stay inside the window: copy eight bytes at a time. The
        // source never overlaps the part of the destination it still has to
        // read, since it lies at least eight bytes behind.
        uint8_t* d = w + dst;
        const uint8_t* s = w + src;
        for (uint32_t i = 0; i < length; i += 8) {
            uint64_t chunk;
            __builtin_memcpy(&chunk, s + i, 8);
            __builtin_memcpy(d + i, &chunk, 8);
        }
        u.unp_ptr = dst + length;
        return;
    }
    while (length-- != 0) {
        w[dst] = w[src];
        dst = (dst + 1) & kWindowMask;
        src = (src + 1) & kWindowMask;
    }
    u.unp_ptr = dst;
}

inline void PutByte(Unpacker& u, uint8_t value) {
    u.window[u.unp_ptr] = value;
    u.unp_ptr = (u.unp_ptr + 1) & kWindowMask;
    u.produced++;
}

// Room left before decoding would overwrite bytes not yet handed to the sink.
inline bool NearWritePointer(const Unpacker& u, size_t room) {
    return u.wr_ptr != u.unp_ptr && ((u.wr_ptr - u.unp_ptr) & kWindowMask) < room;
}

void Unpack15(Unpacker& u, bool solid);
void Unpack20(Unpacker& u, bool solid);
void Unpack29(Unpacker& u, bool solid);

}  // namespace rar_legacy

#pragma once
// PPMd variant H as the RAR 2.9 method uses it: the context model with its own
// sub-allocator, decoded with RAR's carry-less range decoder reading bytes from
// the member's packed stream.
#include <cstddef>
#include <cstdint>

#include "archivers/rar_legacy/rar_legacy_bit_input.h"

namespace rar_legacy {

const unsigned kPpmIndexes = 38;

struct PpmSee {
    uint16_t summ;
    uint8_t shift;
    uint8_t count;
};

struct PpmModel {
    // The model's memory: size bytes starting at base + align_offset, followed
    // by one spare unit that the free-block gluing uses as its list head.
    uint8_t* base;
    uint32_t size;
    uint32_t align_offset;
    bool ready;   // a model was set up and may go on
    bool failed;  // the range decoder met impossible values

    // Range decoder.
    uint32_t low, code, range;
    BitInput* in;

    // Model, as offsets from base (0 = none).
    uint32_t min_context, max_context, found_state;
    unsigned order_fall, init_esc, prev_success, max_order, hi_bits_flag;
    int32_t run_length, init_rl;
    uint32_t glue_count;
    uint32_t lo_unit, hi_unit, text, units_start;

    uint8_t index_to_units[kPpmIndexes];
    uint8_t units_to_index[128];
    uint32_t free_list[kPpmIndexes];
    uint8_t ns_to_index[256], ns_to_bs_index[256], hb_to_flag[256];
    PpmSee dummy_see, see[25][16];
    uint16_t bin_summ[128][64];
};

void PpmConstruct(PpmModel& model);
void PpmFree(PpmModel& model);

enum class PpmInitResult { ok, damaged, out_of_memory };

// Reads the block header of a PPMd block (order, memory size, escape byte) and
// starts the range decoder. A header without the reset flag keeps the model
// of the previous block.
PpmInitResult PpmStartBlock(PpmModel& model, BitInput& in, int* escape_char);

// The next decoded byte, or -1 at the end of the data or on damage.
int PpmDecodeChar(PpmModel& model);

}  // namespace rar_legacy

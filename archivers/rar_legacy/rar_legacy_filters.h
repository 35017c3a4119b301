#pragma once
// The filters of the RAR 2.9 method. The archive carries each filter as a small
// program for a virtual machine; the programs that archivers actually write are
// the standard ones (x86 call addresses E8 and E8/E9, Itanium branches, delta,
// RGB and audio prediction, and an early text filter restoring upper case),
// recognised by their length and CRC and run here natively. Any other program makes the member unsupported.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rar_legacy {

struct Unpacker;

enum class FilterType { none, e8, e8e9, itanium, delta, rgb, audio, upcase };

// The filter machine's memory: filters work on at most this many bytes.
const uint32_t kFilterMemorySize = 0x40000;
const uint32_t kFilterMemoryMask = kFilterMemorySize - 1;

struct FilterDefinition {
    FilterType type;
    uint32_t last_block_length;
    uint32_t exec_count;
};

// One use of a filter on a block of the window, waiting for its block to be
// decoded completely.
struct PendingFilter {
    bool used;  // false: an empty slot
    bool next_window;
    FilterType type;
    uint32_t block_start;
    uint32_t block_length;
    uint32_t registers[7];
};

struct FilterState {
    std::vector<FilterDefinition> definitions;
    std::vector<PendingFilter> pending;
    unsigned last_filter;
    std::vector<uint8_t> memory;  // kFilterMemorySize + 4 bytes
};

FilterType IdentifyStandardFilter(const uint8_t* code, size_t size);

// Starts the filters of a member: a fresh member forgets the definitions too.
void ResetFilters(FilterState& filters, bool solid);

// Reads one filter record (the first byte and the bytes that follow it in the
// packed stream). Returns false when the record is damaged or names a program
// that is not a standard filter (then u.unsupported is set).
bool AddFilter(Unpacker& u, unsigned first_byte, const uint8_t* code, size_t code_size);

// Hands the decoded bytes since the last call to the sink, running the filters
// whose blocks are complete.
void WriteBuffer29(Unpacker& u);

// Runs a standard filter over memory[0, block_length). Sets where its output
// lies in memory.
void RunStandardFilter(FilterType type, uint8_t* memory, const uint32_t* registers, uint32_t file_offset,
                       uint32_t* output_start, uint32_t* output_size);

uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t size);

}  // namespace rar_legacy

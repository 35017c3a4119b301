#include "archivers/rar_legacy/rar_legacy_filters.h"

#include <cstdlib>
#include <cstring>

#include "archivers/rar_legacy/rar_legacy_state.h"

namespace rar_legacy {

namespace {

// Filter records and block lists are small in real archives; these bounds keep
// a hostile stream from growing them without end.
const size_t kMaxDefinitions = 1024;
const size_t kMaxPending = 8192;
const uint32_t kGlobalAddress = 0x3c000;
const uint32_t kMaxUserData = 0x2000 - 0x40;

uint32_t ReadNumber(MemoryBitInput& in) {
    uint32_t data = in.GetBits();
    switch (data & 0xc000) {
        case 0:
            in.AddBits(6);
            return (data >> 10) & 0xf;
        case 0x4000:
            if ((data & 0x3c00) == 0) {
                in.AddBits(14);
                return 0xffffff00 | ((data >> 2) & 0xff);
            }
            in.AddBits(10);
            return (data >> 6) & 0xff;
        case 0x8000:
            in.AddBits(2);
            data = in.GetBits();
            in.AddBits(16);
            return data;
        default:
            in.AddBits(2);
            data = in.GetBits() << 16;
            in.AddBits(16);
            data |= in.GetBits();
            in.AddBits(16);
            return data;
    }
}

uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

void Put32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Translates the relative call (E8) and jump (E9) targets that the compressor
// made absolute back into relative ones.
bool RunE8(uint8_t* data, uint32_t size, uint32_t file_offset, bool e9_too) {
    if (size > kFilterMemorySize || size < 4) return false;
    const uint32_t kFileSize = 0x1000000;
    for (uint32_t pos = 0; pos < size - 4;) {
        uint8_t byte = data[pos++];
        if (byte != 0xe8 && !(e9_too && byte == 0xe9)) continue;
        uint32_t offset = pos + file_offset;
        uint32_t address = Get32(data + pos);
        if (address & 0x80000000) {
            if (((address + offset) & 0x80000000) == 0) Put32(data + pos, address + kFileSize);
        } else if ((address - kFileSize) & 0x80000000) {
            Put32(data + pos, address - offset);
        }
        pos += 4;
    }
    return true;
}

uint32_t ItaniumGetBits(const uint8_t* data, unsigned bit_pos, unsigned bit_count) {
    uint32_t field = Get32(data + bit_pos / 8) >> (bit_pos & 7);
    return field & (0xffffffffu >> (32 - bit_count));
}

void ItaniumSetBits(uint8_t* data, uint32_t field, unsigned bit_pos, unsigned bit_count) {
    uint8_t* p = data + bit_pos / 8;
    unsigned shift = bit_pos & 7;
    uint32_t and_mask = ~((0xffffffffu >> (32 - bit_count)) << shift);
    field <<= shift;
    for (unsigned i = 0; i < 4; i++) {
        p[i] = uint8_t((p[i] & and_mask) | field);
        and_mask = (and_mask >> 8) | 0xff000000;
        field >>= 8;
    }
}

// Makes the absolute branch targets in IA-64 instruction bundles relative again.
bool RunItanium(uint8_t* data, uint32_t size, uint32_t file_offset) {
    if (size > kFilterMemorySize || size < 21) return false;
    static const uint8_t kMasks[16] = {4, 4, 6, 6, 0, 0, 7, 7, 4, 4, 0, 0, 4, 4, 0, 0};
    file_offset >>= 4;
    for (uint32_t pos = 0; pos < size - 21; pos += 16, data += 16, file_offset++) {
        int kind = (data[0] & 0x1f) - 0x10;
        if (kind < 0) continue;
        uint8_t mask = kMasks[kind];
        if (mask == 0) continue;
        for (unsigned slot = 0; slot <= 2; slot++) {
            if (!(mask & (1 << slot))) continue;
            unsigned start = slot * 41 + 5;
            if (ItaniumGetBits(data, start + 37, 4) != 5) continue;
            uint32_t offset = ItaniumGetBits(data, start + 13, 20);
            ItaniumSetBits(data, (offset - file_offset) & 0xfffff, start + 13, 20);
        }
    }
    return true;
}

// The bytes of each channel were sent as differences from the previous byte of
// that channel; the result goes after the input.
bool RunDelta(uint8_t* memory, uint32_t size, uint32_t channels) {
    if (size > kFilterMemorySize / 2 || channels > 1024 || channels == 0) return false;
    uint32_t src = 0;
    for (uint32_t channel = 0; channel < channels; channel++) {
        uint8_t prev = 0;
        for (uint32_t dst = size + channel; dst < size * 2; dst += channels) {
            prev = uint8_t(prev - memory[src++]);
            memory[dst] = prev;
        }
    }
    return true;
}

bool RunRgb(uint8_t* memory, uint32_t size, uint32_t width_param, uint32_t pos_r) {
    uint32_t width = width_param - 3;
    if (size > kFilterMemorySize / 2 || size < 3 || width > size || pos_r > 2) return false;
    const uint8_t* src = memory;
    uint8_t* dst = memory + size;
    for (uint32_t channel = 0; channel < 3; channel++) {
        uint32_t prev = 0;
        for (uint32_t i = channel; i < size; i += 3) {
            uint32_t predicted = prev;
            if (i >= width + 3) {
                uint32_t upper = dst[i - width];
                uint32_t upper_left = dst[i - width - 3];
                predicted = prev + upper - upper_left;
                int pa = std::abs(int(predicted - prev));
                int pb = std::abs(int(predicted - upper));
                int pc = std::abs(int(predicted - upper_left));
                if (pa <= pb && pa <= pc)
                    predicted = prev;
                else if (pb <= pc)
                    predicted = upper;
                else
                    predicted = upper_left;
            }
            prev = uint8_t(predicted - *src++);
            dst[i] = uint8_t(prev);
        }
    }
    // Red and blue were stored as differences from green.
    for (uint32_t i = pos_r; i + 2 < size; i += 3) {
        uint8_t green = dst[i + 1];
        dst[i] = uint8_t(dst[i] + green);
        dst[i + 2] = uint8_t(dst[i + 2] + green);
    }
    return true;
}

bool RunAudio(uint8_t* memory, uint32_t size, uint32_t channels) {
    if (size > kFilterMemorySize / 2 || channels > 128 || channels == 0) return false;
    const uint8_t* src = memory;
    uint8_t* dst = memory + size;
    for (uint32_t channel = 0; channel < channels; channel++) {
        uint32_t prev_byte = 0, prev_delta = 0, dif[7] = {0};
        int d1 = 0, d2 = 0, d3;
        int k1 = 0, k2 = 0, k3 = 0;
        for (uint32_t i = channel, count = 0; i < size; i += channels, count++) {
            d3 = d2;
            d2 = int(prev_delta) - d1;
            d1 = int(prev_delta);
            uint32_t predicted = 8 * prev_byte + uint32_t(k1 * d1 + k2 * d2 + k3 * d3);
            predicted = (predicted >> 3) & 0xff;
            uint32_t current = *src++;
            predicted -= current;
            dst[i] = uint8_t(predicted);
            prev_delta = uint32_t(int(int8_t(uint8_t(predicted - prev_byte))));
            prev_byte = predicted & 0xff;
            int d = int(int8_t(uint8_t(current))) * 8;
            dif[0] += std::abs(d);
            dif[1] += std::abs(d - d1);
            dif[2] += std::abs(d + d1);
            dif[3] += std::abs(d - d2);
            dif[4] += std::abs(d + d2);
            dif[5] += std::abs(d - d3);
            dif[6] += std::abs(d + d3);
            if ((count & 0x1f) == 0) {
                uint32_t min_dif = dif[0], best = 0;
                dif[0] = 0;
                for (uint32_t j = 1; j < 7; j++) {
                    if (dif[j] < min_dif) {
                        min_dif = dif[j];
                        best = j;
                    }
                    dif[j] = 0;
                }
                switch (best) {
                    case 1: if (k1 >= -16) k1--; break;
                    case 2: if (k1 < 16) k1++; break;
                    case 3: if (k2 >= -16) k2--; break;
                    case 4: if (k2 < 16) k2++; break;
                    case 5: if (k3 >= -16) k3--; break;
                    case 6: if (k3 < 16) k3++; break;
                }
            }
        }
    }
    return true;
}

// Early text compression sent upper-case letters as a 2 followed by the
// lower-case letter (and a literal 2 as two of them). Returns the output size.
uint32_t RunUpcase(uint8_t* memory, uint32_t size) {
    uint32_t src = 0, dst = size;
    while (src < size) {
        uint8_t byte = memory[src++];
        if (byte == 2 && src < size) {
            byte = memory[src++];
            if (byte != 2) byte = uint8_t(byte - 32);
        }
        memory[dst++] = byte;
    }
    return dst - size;
}

}  // namespace

uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t size) {
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t c = i;
            for (int k = 0; k < 8; k++) c = (c & 1) ? (c >> 1) ^ 0xedb88320u : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    crc = ~crc;
    for (size_t i = 0; i < size; i++) crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    return ~crc;
}

FilterType IdentifyStandardFilter(const uint8_t* code, size_t size) {
    struct Known {
        size_t size;
        uint32_t crc;
        FilterType type;
    };
    static const Known kKnown[] = {
        {53, 0xad576887, FilterType::e8},       {57, 0x3cd7e57e, FilterType::e8e9},
        {120, 0x3769893f, FilterType::itanium}, {29, 0x0e06077d, FilterType::delta},
        {149, 0x1c2c5dc8, FilterType::rgb},     {216, 0xbc85e701, FilterType::audio},
        {40, 0x46b9c560, FilterType::upcase},
    };
    if (size == 0) return FilterType::none;
    // The first byte of a program is the XOR of all the others.
    uint8_t xor_sum = 0;
    for (size_t i = 1; i < size; i++) xor_sum ^= code[i];
    if (xor_sum != code[0]) return FilterType::none;
    uint32_t crc = Crc32(0, code, size);
    for (const Known& k : kKnown)
        if (k.size == size && k.crc == crc) return k.type;
    return FilterType::none;
}

void ResetFilters(FilterState& filters, bool solid) {
    if (!solid) {
        filters.definitions.clear();
        filters.last_filter = 0;
    }
    filters.pending.clear();
    if (filters.memory.size() != kFilterMemorySize + 4) filters.memory.assign(kFilterMemorySize + 4, 0);
}

bool AddFilter(Unpacker& u, unsigned first_byte, const uint8_t* code, size_t code_size) {
    FilterState& f = u.s29.filters;
    std::vector<uint8_t> bytes(code, code + code_size);
    bytes.resize(code_size + 8, 0);
    MemoryBitInput in{bytes.data(), code_size, 0, 0};

    uint32_t pos;
    if (first_byte & 0x80) {
        pos = ReadNumber(in);
        if (pos == 0)
            ResetFilters(f, false);
        else
            pos--;
    } else {
        pos = f.last_filter;
    }
    if (pos > f.definitions.size()) return false;
    f.last_filter = pos;
    bool new_filter = pos == f.definitions.size();
    if (new_filter) {
        if (pos >= kMaxDefinitions) return false;
        f.definitions.push_back(FilterDefinition{FilterType::none, 0, 0});
    } else {
        f.definitions[pos].exec_count++;
    }

    // Drop the finished entries, keeping the order of those still waiting.
    size_t kept = 0;
    for (size_t i = 0; i < f.pending.size(); i++)
        if (f.pending[i].used) f.pending[kept++] = f.pending[i];
    f.pending.resize(kept);
    if (kept >= kMaxPending) return false;

    PendingFilter pf;
    std::memset(&pf, 0, sizeof(pf));
    pf.used = true;
    uint32_t block_start = ReadNumber(in);
    if (first_byte & 0x40) block_start += 258;
    pf.block_start = uint32_t((block_start + u.unp_ptr) & kWindowMask);
    if (first_byte & 0x20) {
        pf.block_length = ReadNumber(in);
        f.definitions[pos].last_block_length = pf.block_length;
    } else {
        pf.block_length = f.definitions[pos].last_block_length;
    }
    // Filters work inside the machine's memory; a longer block would never
    // be written.
    if (pf.block_length > kFilterMemorySize) return false;
    // A block that starts past the bytes not yet written lies in the window's
    // next pass: the next write must not take it for a block of this pass.
    pf.next_window = u.wr_ptr != u.unp_ptr && ((u.wr_ptr - u.unp_ptr) & kWindowMask) <= block_start;

    pf.registers[3] = kGlobalAddress;
    pf.registers[4] = pf.block_length;
    pf.registers[5] = f.definitions[pos].exec_count;
    if (first_byte & 0x10) {
        unsigned mask = in.GetBits() >> 9;
        in.AddBits(7);
        for (unsigned i = 0; i < 7; i++)
            if (mask & (1u << i)) pf.registers[i] = ReadNumber(in);
    }

    if (new_filter) {
        uint32_t program_size = ReadNumber(in);
        if (program_size >= 0x10000 || program_size == 0 || in.addr + program_size > code_size) return false;
        std::vector<uint8_t> program(program_size);
        for (uint32_t i = 0; i < program_size; i++) {
            if (in.Overflow()) return false;
            program[i] = uint8_t(in.GetBits() >> 8);
            in.AddBits(8);
        }
        FilterType type = IdentifyStandardFilter(program.data(), program.size());
        if (type == FilterType::none) {
            u.unsupported = true;
            return false;
        }
        f.definitions[pos].type = type;
    }
    pf.type = f.definitions[pos].type;

    if (first_byte & 0x08) {
        // Data for the program's global memory: the standard filters read none.
        uint32_t data_size = ReadNumber(in);
        if (data_size > kMaxUserData) return false;
        in.AddBits(8 * data_size);
    }
    if (in.Overflow()) return false;
    f.pending.push_back(pf);
    return true;
}

void RunStandardFilter(FilterType type, uint8_t* memory, const uint32_t* registers, uint32_t file_offset,
                       uint32_t* output_start, uint32_t* output_size) {
    uint32_t size = registers[4];
    if (type == FilterType::upcase) {
        if (size > kFilterMemorySize / 2) {
            *output_start = 0;
            *output_size = size & kFilterMemoryMask;
            return;
        }
        *output_size = RunUpcase(memory, size);
        *output_start = size;
        return;
    }
    bool ok = false;
    bool after_input = false;
    switch (type) {
        case FilterType::e8: ok = RunE8(memory, size, file_offset, false); break;
        case FilterType::e8e9: ok = RunE8(memory, size, file_offset, true); break;
        case FilterType::itanium: ok = RunItanium(memory, size, file_offset); break;
        case FilterType::delta: ok = RunDelta(memory, size, registers[0]); after_input = true; break;
        case FilterType::rgb: ok = RunRgb(memory, size, registers[0], registers[1]); after_input = true; break;
        case FilterType::audio: ok = RunAudio(memory, size, registers[0]); after_input = true; break;
        case FilterType::upcase:
        case FilterType::none: break;
    }
    uint32_t block = size & kFilterMemoryMask;
    *output_size = block;
    // A filter refusing its parameters leaves the block as it was.
    *output_start = (after_input && ok && 2 * block <= kFilterMemorySize) ? block : 0;
}

namespace {

void LoadBlock(Unpacker& u, uint32_t start, uint32_t length) {
    uint8_t* memory = u.s29.filters.memory.data();
    if (length > kFilterMemorySize) length = kFilterMemorySize;
    uint32_t first = uint32_t(kWindowSize - start);
    if (length <= first) {
        std::memcpy(memory, u.window + start, length);
    } else {
        std::memcpy(memory, u.window + start, first);
        std::memcpy(memory + first, u.window, length - first);
    }
}

}  // namespace

void WriteBuffer29(Unpacker& u) {
    FilterState& f = u.s29.filters;
    size_t written_border = u.wr_ptr;
    size_t write_size = (u.unp_ptr - written_border) & kWindowMask;
    for (size_t i = 0; i < f.pending.size(); i++) {
        PendingFilter& flt = f.pending[i];
        if (!flt.used) continue;
        if (flt.next_window) {
            flt.next_window = false;
            continue;
        }
        size_t block_start = flt.block_start;
        uint32_t block_length = flt.block_length;
        if (((block_start - written_border) & kWindowMask) >= write_size) continue;
        if (written_border != block_start) {
            WriteArea(u, written_border, block_start);
            written_border = block_start;
            write_size = (u.unp_ptr - written_border) & kWindowMask;
        }
        if (block_length > write_size) {
            // The block is not complete yet: write up to its start and wait.
            for (size_t j = i; j < f.pending.size(); j++) f.pending[j].next_window = false;
            u.wr_ptr = written_border;
            return;
        }
        size_t block_end = (block_start + block_length) & kWindowMask;
        LoadBlock(u, uint32_t(block_start), block_length);
        uint8_t* memory = f.memory.data();
        uint32_t out_start, out_size;
        RunStandardFilter(flt.type, memory, flt.registers, uint32_t(u.written), &out_start, &out_size);
        flt.used = false;
        // Further filters on exactly the output of this one run on it in turn.
        while (i + 1 < f.pending.size()) {
            PendingFilter& next = f.pending[i + 1];
            if (!next.used || next.block_start != block_start || next.block_length != out_size || next.next_window)
                break;
            if (out_start != 0) std::memmove(memory, memory + out_start, out_size);
            RunStandardFilter(next.type, memory, next.registers, uint32_t(u.written), &out_start, &out_size);
            next.used = false;
            i++;
        }
        WriteData(u, memory + out_start, out_size);
        written_border = block_end;
        write_size = (u.unp_ptr - written_border) & kWindowMask;
    }
    WriteArea(u, written_border, u.unp_ptr);
    u.wr_ptr = u.unp_ptr;
}

}  // namespace rar_legacy

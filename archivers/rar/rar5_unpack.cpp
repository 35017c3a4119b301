#include "archivers/rar/rar5_unpack.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace rar {
namespace {

constexpr unsigned MainSymbols = 306;     // 256 literals, filter, repeat, 4 old distances, 44 lengths.
constexpr unsigned DistanceSymbols = 64;  // RAR 7: 80.
constexpr unsigned ExtendedDistanceSymbols = 80;
constexpr unsigned LowDistanceSymbols = 16;
constexpr unsigned LengthSymbols = 44;
constexpr unsigned LevelSymbols = 20;
constexpr unsigned MaxTableSymbols = MainSymbols + ExtendedDistanceSymbols + LowDistanceSymbols + LengthSymbols;

constexpr uint32_t MaxFilterBlock = 0x400000;
constexpr size_t MaxPendingFilters = 8192;
// The longest match: a length of 2 + (7 << 9) + 511, plus 3 for far distances.
constexpr uint64_t MaxMatch = 0x1100;
// The smallest window allocated. RAR writes no filter whose block does not
// fit the window; one that does not is refused as damage.
constexpr uint64_t MinWindow = 256u << 10;
// Zero bytes after a block: one symbol with all its extra bits reads at most
// this far past the block's last bit.
constexpr size_t BlockPadding = 32;

enum FilterType : uint8_t { FilterDelta = 0, FilterE8 = 1, FilterE8E9 = 2, FilterArm = 3 };

// A canonical Huffman code, decoded by a table of its first QuickBits bits
// and, for longer codes, by the left-aligned limits of each code length.
struct HuffmanTable {
    static constexpr unsigned QuickBits = 10;
    uint32_t limit[16];      // Left-aligned upper bound of the codes of each length.
    uint32_t firstIndex[16]; // Index in `symbols` of the first code of each length.
    uint16_t symbols[MaxTableSymbols];
    uint8_t quickLength[1 << QuickBits];
    uint16_t quickSymbol[1 << QuickBits];
    unsigned count;
};

void BuildTable(HuffmanTable* t, const uint8_t* lengths, unsigned count) {
    unsigned lengthCount[16] = {};
    for (unsigned i = 0; i < count; ++i) lengthCount[lengths[i] & 15]++;
    lengthCount[0] = 0;
    memset(t->symbols, 0, sizeof t->symbols);
    t->limit[0] = 0;
    t->firstIndex[0] = 0;
    uint32_t upper = 0;
    for (unsigned i = 1; i < 16; ++i) {
        upper += lengthCount[i];
        t->limit[i] = upper << (16 - i);
        upper *= 2;
        t->firstIndex[i] = t->firstIndex[i - 1] + lengthCount[i - 1];
    }
    unsigned next[16];
    memcpy(next, t->firstIndex, sizeof next);
    for (unsigned i = 0; i < count; ++i) {
        unsigned length = lengths[i] & 15;
        if (length) t->symbols[next[length]++] = static_cast<uint16_t>(i);
    }
    t->count = count;
    unsigned length = 1;
    for (unsigned code = 0; code < (1u << HuffmanTable::QuickBits); ++code) {
        uint32_t field = code << (16 - HuffmanTable::QuickBits);
        while (length < 16 && field >= t->limit[length]) ++length;
        t->quickLength[code] = static_cast<uint8_t>(length);
        uint32_t distance = (field - t->limit[length - 1]) >> (16 - length);
        uint32_t position = length < 16 ? t->firstIndex[length] + distance : 0;
        t->quickSymbol[code] = position < count ? t->symbols[position] : 0;
    }
}

// Bits of one block held whole in memory, most significant bit first, with
// zero padding after it so that peeking never reads outside the buffer.
struct BitInput {
    const uint8_t* data = nullptr;
    uint64_t position = 0;  // In bits.

    uint32_t Peek32() const {
        const uint8_t* p = data + (position >> 3);
        uint64_t v;
        memcpy(&v, p, 8);
        v = __builtin_bswap64(v);
        return static_cast<uint32_t>((v << (position & 7)) >> 32);
    }
    // Up to 57 bits, left-aligned in 64.
    uint64_t Peek64() const {
        const uint8_t* p = data + (position >> 3);
        uint64_t v;
        memcpy(&v, p, 8);
        return __builtin_bswap64(v) << (position & 7);
    }
    uint32_t Peek16() const { return Peek32() >> 16; }
    void Skip(unsigned bits) { position += bits; }
    uint32_t Take(unsigned bits) {
        uint32_t v = Peek32() >> (32 - bits);
        position += bits;
        return v;
    }
};

unsigned Decode(BitInput* in, const HuffmanTable& t) {
    uint32_t field = in->Peek16() & 0xFFFE;
    if (field < t.limit[HuffmanTable::QuickBits]) {
        unsigned code = field >> (16 - HuffmanTable::QuickBits);
        in->Skip(t.quickLength[code]);
        return t.quickSymbol[code];
    }
    unsigned bits = 15;
    for (unsigned i = HuffmanTable::QuickBits + 1; i < 15; ++i)
        if (field < t.limit[i]) {
            bits = i;
            break;
        }
    in->Skip(bits);
    uint32_t position = t.firstIndex[bits] + ((field - t.limit[bits - 1]) >> (16 - bits));
    if (position >= t.count) position = 0;
    return t.symbols[position];
}

struct Filter {
    uint64_t start;   // Absolute position in the stream.
    uint32_t length;
    uint8_t type;
    uint8_t channels;
};

}  // namespace

struct Rar5Unpacker {
    uint8_t* window = nullptr;
    uint64_t windowSize = 0;  // A power of two.
    uint64_t mask = 0;
    uint64_t position = 0;    // Bytes decoded since the stream began.
    uint64_t written = 0;     // Bytes of the stream passed on (or dropped as another member's).
    uint64_t fileStart = 0;
    uint64_t fileEnd = 0;     // Output beyond it is dropped.
    uint64_t distances[4] = {};
    uint32_t lastLength = 0;
    bool tablesRead = false;
    bool extended = false;
    HuffmanTable mainTable, distanceTable, lowDistanceTable, lengthTable;
    std::vector<Filter> filters;
    std::vector<uint8_t> block;        // The current block and its padding.
    std::vector<uint8_t> filterBuffer;
    std::vector<uint8_t> filterOutput;
    ByteSink sink{};
    bool sinkStopped = false;
};

namespace {

uint64_t RoundUpPowerOfTwo(uint64_t v) {
    uint64_t p = 1;
    while (p < v) p <<= 1;
    return p;
}

// Makes the window at least `wanted` bytes; in a solid stream the bytes
// decoded so far move into the new window at their positions.
bool EnsureWindow(Rar5Unpacker* u, uint64_t wanted, bool keep) {
    if (wanted < MinWindow) wanted = MinWindow;
    wanted = RoundUpPowerOfTwo(wanted);
    if (u->window && u->windowSize >= wanted) return true;
    // The padding lets matches copy eight bytes at a time past their end.
    uint8_t* grown = static_cast<uint8_t*>(malloc(static_cast<size_t>(wanted) + 16));
    if (!grown) return false;
    if (keep && u->window) {
        uint64_t have = u->position < u->windowSize ? u->position : u->windowSize;
        for (uint64_t p = u->position - have; p < u->position; ++p) grown[p & (wanted - 1)] = u->window[p & u->mask];
    }
    free(u->window);
    u->window = grown;
    u->windowSize = wanted;
    u->mask = wanted - 1;
    return true;
}

bool Emit(Rar5Unpacker* u, uint64_t streamPosition, const uint8_t* data, size_t size) {
    // Only the part inside the member's range reaches the sink.
    uint64_t start = streamPosition, end = streamPosition + size;
    if (start < u->fileStart) start = u->fileStart;
    if (end > u->fileEnd) end = u->fileEnd;
    if (start >= end || u->sinkStopped) return !u->sinkStopped;
    if (!u->sink.write(u->sink.context, data + (start - streamPosition), static_cast<size_t>(end - start))) {
        u->sinkStopped = true;
        return false;
    }
    return true;
}

bool EmitWindow(Rar5Unpacker* u, uint64_t from, uint64_t to) {
    while (from < to) {
        uint64_t index = from & u->mask;
        uint64_t run = u->windowSize - index;
        if (run > to - from) run = to - from;
        if (!Emit(u, from, u->window + index, static_cast<size_t>(run))) return false;
        from += run;
    }
    return true;
}

void ApplyFilter(Rar5Unpacker* u, const Filter& f, uint8_t** result) {
    uint8_t* data = u->filterBuffer.data();
    uint32_t size = f.length;
    uint32_t fileOffset = static_cast<uint32_t>(f.start - u->fileStart);
    *result = data;
    switch (f.type) {
    case FilterE8:
    case FilterE8E9: {
        const uint32_t fileSize = 0x1000000;
        uint8_t second = f.type == FilterE8E9 ? 0xE9 : 0xE8;
        for (uint32_t i = 0; i + 4 < size;) {
            uint8_t b = data[i++];
            if (b == 0xE8 || b == second) {
                uint32_t offset = (i + fileOffset) % fileSize;
                uint32_t address;
                memcpy(&address, data + i, 4);
                if (address & 0x80000000u) {
                    if (!((address + offset) & 0x80000000u)) address += fileSize;
                    else {
                        i += 4;
                        continue;
                    }
                } else if ((address - fileSize) & 0x80000000u) {
                    address -= offset;
                } else {
                    i += 4;
                    continue;
                }
                memcpy(data + i, &address, 4);
                i += 4;
            }
        }
        break;
    }
    case FilterArm:
        for (uint32_t i = 0; i + 3 < size; i += 4) {
            uint8_t* d = data + i;
            if (d[3] == 0xEB) {
                uint32_t offset = d[0] | (d[1] << 8) | (static_cast<uint32_t>(d[2]) << 16);
                offset -= (fileOffset + i) / 4;
                d[0] = static_cast<uint8_t>(offset);
                d[1] = static_cast<uint8_t>(offset >> 8);
                d[2] = static_cast<uint8_t>(offset >> 16);
            }
        }
        break;
    case FilterDelta: {
        uint8_t* out = u->filterOutput.data();
        uint32_t source = 0;
        for (uint32_t channel = 0; channel < f.channels; ++channel) {
            uint8_t previous = 0;
            for (uint32_t i = channel; i < size; i += f.channels) out[i] = previous = static_cast<uint8_t>(previous - data[source++]);
        }
        *result = out;
        break;
    }
    }
}

// Passes decoded bytes on up to the current position, applying each filter
// once its whole block is decoded. False when the sink stopped.
bool Flush(Rar5Unpacker* u) {
    while (u->written < u->position) {
        if (!u->filters.empty()) {
            const Filter& f = u->filters.front();
            if (f.start < u->written) {
                // A block that begins in output already passed on cannot be filtered.
                u->filters.erase(u->filters.begin());
                continue;
            }
            if (f.start > u->written) {
                uint64_t to = f.start < u->position ? f.start : u->position;
                if (!EmitWindow(u, u->written, to)) return false;
                u->written = to;
                continue;
            }
            if (u->position - f.start < f.length) return true;  // The block is not complete yet.
            Filter filter = f;
            u->filters.erase(u->filters.begin());
            if (u->filterBuffer.size() < filter.length) {
                u->filterBuffer.resize(filter.length);
                u->filterOutput.resize(filter.length);
            }
            for (uint32_t i = 0; i < filter.length; ++i) u->filterBuffer[i] = u->window[(filter.start + i) & u->mask];
            uint8_t* out = nullptr;
            ApplyFilter(u, filter, &out);
            if (!Emit(u, filter.start, out, filter.length)) return false;
            u->written = filter.start + filter.length;
            continue;
        }
        if (!EmitWindow(u, u->written, u->position)) return false;
        u->written = u->position;
    }
    return true;
}

uint32_t ReadFilterNumber(BitInput* in) {
    unsigned bytes = in->Take(2) + 1;
    uint32_t value = 0;
    for (unsigned i = 0; i < bytes; ++i) value |= in->Take(8) << (i * 8);
    return value;
}

bool ReadFilter(Rar5Unpacker* u, BitInput* in) {
    Filter f;
    uint32_t start = ReadFilterNumber(in);
    uint32_t length = ReadFilterNumber(in);
    f.type = static_cast<uint8_t>(in->Take(3));
    f.channels = f.type == FilterDelta ? static_cast<uint8_t>(in->Take(5) + 1) : 0;
    if (f.type > FilterArm) return false;
    f.start = u->position + start;
    f.length = length;
    // An over-long block is not filtered at all, as RAR does.
    if (length == 0 || length > MaxFilterBlock) return true;
    if (length > u->windowSize - 4 * MaxMatch || u->filters.size() >= MaxPendingFilters) return false;
    u->filters.push_back(f);
    return true;
}

bool ReadTables(Rar5Unpacker* u, BitInput* in, uint64_t blockBits) {
    uint8_t levels[LevelSymbols];
    for (unsigned i = 0; i < LevelSymbols;) {
        unsigned length = in->Take(4);
        if (length == 15) {
            unsigned zeros = in->Take(4);
            if (zeros == 0) {
                levels[i++] = 15;
            } else {
                zeros += 2;
                while (zeros-- > 0 && i < LevelSymbols) levels[i++] = 0;
            }
        } else {
            levels[i++] = static_cast<uint8_t>(length);
        }
    }
    HuffmanTable& levelTable = u->lengthTable;  // Rebuilt below; used here as scratch.
    BuildTable(&levelTable, levels, LevelSymbols);
    unsigned distanceCount = u->extended ? ExtendedDistanceSymbols : DistanceSymbols;
    unsigned total = MainSymbols + distanceCount + LowDistanceSymbols + LengthSymbols;
    uint8_t lengths[MaxTableSymbols];
    for (unsigned i = 0; i < total;) {
        if (in->position > blockBits) return false;
        unsigned n = Decode(in, levelTable);
        if (n < 16) {
            lengths[i++] = static_cast<uint8_t>(n);
        } else if (n < 18) {
            unsigned count = n == 16 ? in->Take(3) + 3 : in->Take(7) + 11;
            if (i == 0) return false;
            while (count-- > 0 && i < total) {
                lengths[i] = lengths[i - 1];
                ++i;
            }
        } else {
            unsigned count = n == 18 ? in->Take(3) + 3 : in->Take(7) + 11;
            while (count-- > 0 && i < total) lengths[i++] = 0;
        }
    }
    if (in->position > blockBits) return false;
    BuildTable(&u->mainTable, lengths, MainSymbols);
    BuildTable(&u->distanceTable, lengths + MainSymbols, distanceCount);
    BuildTable(&u->lowDistanceTable, lengths + MainSymbols + distanceCount, LowDistanceSymbols);
    BuildTable(&u->lengthTable, lengths + MainSymbols + distanceCount + LowDistanceSymbols, LengthSymbols);
    u->tablesRead = true;
    return true;
}

uint32_t SlotToLength(BitInput* in, unsigned slot) {
    if (slot < 8) return 2 + slot;
    unsigned bits = slot / 4 - 1;
    return 2 + ((4 | (slot & 3)) << bits) + in->Take(bits);
}

bool CopyMatch(Rar5Unpacker* u, uint32_t length, uint64_t distance) {
    if (distance == 0 || distance > u->position || distance > u->windowSize) return false;
    uint8_t* w = u->window;
    uint64_t destination = u->position & u->mask;
    uint64_t source = (u->position - distance) & u->mask;
    if (destination + length <= u->windowSize && source + length <= u->windowSize) {
        uint8_t* d = w + destination;
        const uint8_t* s = w + source;
        if (distance >= 8) {
            // Eight bytes at a time; the window's padding takes the overshoot.
            for (uint32_t i = 0; i < length; i += 8) memcpy(d + i, s + i, 8);
        } else {
            for (uint32_t i = 0; i < length; ++i) d[i] = s[i];
        }
    } else {
        for (uint32_t i = 0; i < length; ++i) w[(destination + i) & u->mask] = w[(source + i) & u->mask];
    }
    u->position += length;
    return true;
}

struct BlockHeader {
    uint64_t bits = 0;
    bool last = false;
    bool tables = false;
};

// Reads a block's header and its bytes into u->block. False on damage or end.
bool ReadBlock(Rar5Unpacker* u, const ByteSource& source, BlockHeader* header) {
    uint8_t start[2];
    if (ReadFully(source, start, 2) != 2) return false;
    unsigned flags = start[0];
    unsigned sizeBytes = ((flags >> 3) & 3) + 1;
    if (sizeBytes == 4) return false;
    uint8_t sizeField[3] = {};
    if (ReadFully(source, sizeField, sizeBytes) != sizeBytes) return false;
    uint32_t size = sizeField[0] | (sizeField[1] << 8) | (static_cast<uint32_t>(sizeField[2]) << 16);
    uint8_t check = static_cast<uint8_t>(0x5A ^ flags ^ size ^ (size >> 8) ^ (size >> 16));
    if (check != start[1]) return false;
    u->block.resize(size + BlockPadding);
    if (ReadFully(source, u->block.data(), size) != size) return false;
    memset(u->block.data() + size, 0, BlockPadding);
    header->bits = size == 0 ? 0 : static_cast<uint64_t>(size - 1) * 8 + (flags & 7) + 1;
    header->last = (flags & 0x40) != 0;
    header->tables = (flags & 0x80) != 0;
    return true;
}

UnpackResult DecodeBlock(Rar5Unpacker* u, BitInput* in, uint64_t blockBits) {
    // Matches overwrite the window MaxMatch bytes at a time between two checks:
    // the undelivered part must stay clear of that.
    const uint64_t hardLimit = u->windowSize - 4 * MaxMatch;
    uint64_t flushAt = u->written + u->windowSize / 2;
    while (in->position < blockBits) {
        if (u->position >= u->fileEnd) return UnpackResult::ok;
        if (u->position >= flushAt) {
            if (!Flush(u)) return UnpackResult::stopped;
            if (u->position - u->written > hardLimit) return UnpackResult::damaged;
            flushAt = u->written + u->windowSize / 2;
            if (flushAt <= u->position) flushAt = u->position + MaxMatch;
        }
        unsigned slot = Decode(in, u->mainTable);
        if (slot < 256) {
            u->window[u->position & u->mask] = static_cast<uint8_t>(slot);
            ++u->position;
            continue;
        }
        if (slot >= 262) {
            uint32_t length = SlotToLength(in, slot - 262);
            unsigned distanceSlot = Decode(in, u->distanceTable);
            uint64_t distance = 1;
            if (distanceSlot < 4) {
                distance += distanceSlot;
            } else {
                unsigned bits = distanceSlot / 2 - 1;
                distance += static_cast<uint64_t>(2 | (distanceSlot & 1)) << bits;
                if (bits >= 4) {
                    if (bits > 4) {
                        distance += (in->Peek64() >> (68 - bits)) << 4;
                        in->Skip(bits - 4);
                    }
                    distance += Decode(in, u->lowDistanceTable);
                } else {
                    distance += in->Take(bits);
                }
            }
            if (distance > 0x100) {
                ++length;
                if (distance > 0x2000) {
                    ++length;
                    if (distance > 0x40000) ++length;
                }
            }
            u->distances[3] = u->distances[2];
            u->distances[2] = u->distances[1];
            u->distances[1] = u->distances[0];
            u->distances[0] = distance;
            u->lastLength = length;
            if (!CopyMatch(u, length, distance)) return UnpackResult::damaged;
            continue;
        }
        if (slot == 256) {
            if (!ReadFilter(u, in)) return UnpackResult::damaged;
            continue;
        }
        if (slot == 257) {
            if (u->lastLength != 0 && !CopyMatch(u, u->lastLength, u->distances[0])) return UnpackResult::damaged;
            continue;
        }
        unsigned index = slot - 258;
        uint64_t distance = u->distances[index];
        for (unsigned i = index; i > 0; --i) u->distances[i] = u->distances[i - 1];
        u->distances[0] = distance;
        uint32_t length = SlotToLength(in, Decode(in, u->lengthTable));
        u->lastLength = length;
        if (!CopyMatch(u, length, distance)) return UnpackResult::damaged;
    }
    return UnpackResult::ok;
}

}  // namespace

Rar5Unpacker* CreateRar5Unpacker() {
    Rar5Unpacker* u = new (std::nothrow) Rar5Unpacker;
    if (!u) return nullptr;
    return u;
}

void DestroyRar5Unpacker(Rar5Unpacker* u) {
    if (!u) return;
    free(u->window);
    delete u;
}

UnpackResult Rar5Unpack(Rar5Unpacker* u, uint64_t windowSize, bool extendedDistances, ByteSource source,
                        ByteSink sink, uint64_t unpackedSize, bool sizeKnown, bool solidContinuation) {
    if (windowSize > MaxRar5Window) return UnpackResult::out_of_memory;
    if (solidContinuation && u->extended != extendedDistances) return UnpackResult::damaged;
    if (!solidContinuation) {
        // A member on its own needs no more window than its size.
        uint64_t wanted = windowSize;
        if (sizeKnown && unpackedSize < wanted) wanted = unpackedSize;
        if (!EnsureWindow(u, wanted, false)) return UnpackResult::out_of_memory;
        u->position = u->written = 0;
        for (uint64_t& d : u->distances) d = ~0ull;
        u->lastLength = 0;
        u->tablesRead = false;
        u->extended = extendedDistances;
    } else if (!EnsureWindow(u, windowSize, true)) {
        return UnpackResult::out_of_memory;
    }
    u->filters.clear();
    u->sink = sink;
    u->sinkStopped = false;
    u->fileStart = u->position;
    u->fileEnd = sizeKnown ? u->position + unpackedSize : ~0ull;
    UnpackResult result = UnpackResult::ok;
    for (;;) {
        if (u->position >= u->fileEnd) break;
        BlockHeader header;
        if (!ReadBlock(u, source, &header)) {
            result = UnpackResult::damaged;
            break;
        }
        BitInput in;
        in.data = u->block.data();
        if (header.tables && !ReadTables(u, &in, header.bits)) {
            result = UnpackResult::damaged;
            break;
        }
        if (!u->tablesRead) {
            result = UnpackResult::damaged;
            break;
        }
        result = DecodeBlock(u, &in, header.bits);
        if (result != UnpackResult::ok || header.last) break;
    }
    if (result == UnpackResult::ok && !Flush(u)) result = UnpackResult::stopped;
    if (result == UnpackResult::ok) {
        // Filters waiting for data that never came: the rest goes out as it is.
        u->filters.clear();
        if (!Flush(u)) result = UnpackResult::stopped;
    }
    if (result == UnpackResult::ok && sizeKnown && u->position < u->fileEnd) result = UnpackResult::damaged;
    if (u->sinkStopped) result = UnpackResult::stopped;
    if (result != UnpackResult::ok) {
        // The state is no longer a sound base for the next solid member.
        u->tablesRead = false;
        u->written = u->position;
    }
    return result;
}

}  // namespace rar

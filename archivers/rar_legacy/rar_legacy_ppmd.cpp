#include "archivers/rar_legacy/rar_legacy_ppmd.h"

#include <cstdlib>
#include <cstring>

namespace rar_legacy {

namespace {

const unsigned kUnitSize = 12;
const unsigned kMaxFreq = 124;
const unsigned kIntBits = 7;
const unsigned kPeriodBits = 7;
const unsigned kBinScale = 1 << (kIntBits + kPeriodBits);
const unsigned kMaxOrder = 64;
const uint32_t kTop = 1u << 24;
const uint32_t kBottom = 1u << 15;

const uint8_t kExpEscape[16] = {25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2};
const uint16_t kInitBinEsc[8] = {0x3CDD, 0x1F3F, 0x59BF, 0x48F3, 0x64A1, 0x5ABC, 0x6632, 0x6051};

// The records the model keeps in its memory. A context with one symbol keeps
// that symbol's state in place of its frequency sum and statistics pointer.
struct State {
    uint8_t symbol;
    uint8_t freq;
    uint16_t successor_low;
    uint16_t successor_high;
};
struct Context {
    uint16_t num_stats;
    uint16_t summ_freq;
    uint32_t stats;
    uint32_t suffix;
};
// A free block while the free blocks are glued together.
struct Node {
    uint16_t stamp;  // 0: free (shares its place with Context::num_stats)
    uint16_t nu;
    uint32_t next;
    uint32_t prev;
};
static_assert(sizeof(State) == 6, "state record");
static_assert(sizeof(Context) == kUnitSize, "context record");
static_assert(sizeof(Node) == kUnitSize, "node record");

uint32_t UnitsToBytes(unsigned nu) { return uint32_t(nu) * kUnitSize; }

inline uint8_t* Ptr(PpmModel& p, uint32_t ref) { return p.base + ref; }
inline Context* Ctx(PpmModel& p, uint32_t ref) { return reinterpret_cast<Context*>(p.base + ref); }
inline State* Stats(PpmModel& p, const Context* c) { return reinterpret_cast<State*>(p.base + c->stats); }
inline State* OneState(Context* c) { return reinterpret_cast<State*>(&c->summ_freq); }
inline Node* NodeAt(PpmModel& p, uint32_t ref) { return reinterpret_cast<Node*>(p.base + ref); }
inline uint32_t Ref(PpmModel& p, const void* ptr) { return uint32_t(static_cast<const uint8_t*>(ptr) - p.base); }

inline uint32_t Successor(const State* s) { return uint32_t(s->successor_low) | (uint32_t(s->successor_high) << 16); }
inline void SetSuccessor(State* s, uint32_t v) {
    s->successor_low = uint16_t(v & 0xffff);
    s->successor_high = uint16_t(v >> 16);
}

inline unsigned U2I(PpmModel& p, unsigned nu) { return p.units_to_index[nu - 1]; }
inline unsigned I2U(PpmModel& p, unsigned index) { return p.index_to_units[index]; }

// ---- Sub-allocator -------------------------------------------------------

void InsertNode(PpmModel& p, uint32_t node, unsigned index) {
    *reinterpret_cast<uint32_t*>(Ptr(p, node)) = p.free_list[index];
    p.free_list[index] = node;
}

uint32_t RemoveNode(PpmModel& p, unsigned index) {
    uint32_t node = p.free_list[index];
    p.free_list[index] = *reinterpret_cast<uint32_t*>(Ptr(p, node));
    return node;
}

void SplitBlock(PpmModel& p, uint32_t ptr, unsigned old_index, unsigned new_index) {
    unsigned nu = I2U(p, old_index) - I2U(p, new_index);
    ptr += UnitsToBytes(I2U(p, new_index));
    unsigned i = U2I(p, nu);
    if (I2U(p, i) != nu) {
        unsigned k = I2U(p, --i);
        InsertNode(p, ptr + UnitsToBytes(k), nu - k - 1);
    }
    InsertNode(p, ptr, i);
}

void GlueFreeBlocks(PpmModel& p) {
    uint32_t head = p.align_offset + p.size;
    uint32_t n = head;
    p.glue_count = 255;

    // Chain every free block into one doubly linked list.
    for (unsigned i = 0; i < kPpmIndexes; i++) {
        uint16_t nu = uint16_t(I2U(p, i));
        uint32_t next = p.free_list[i];
        p.free_list[i] = 0;
        while (next != 0) {
            Node* node = NodeAt(p, next);
            uint32_t following = *reinterpret_cast<uint32_t*>(node);
            node->next = n;
            NodeAt(p, n)->prev = next;
            n = next;
            next = following;
            node->stamp = 0;
            node->nu = nu;
        }
    }
    NodeAt(p, head)->stamp = 1;
    NodeAt(p, head)->next = n;
    NodeAt(p, n)->prev = head;
    // The unallocated gap between the units must not be glued to a block below it.
    if (p.lo_unit != p.hi_unit) NodeAt(p, p.lo_unit)->stamp = 1;

    // Merge each free block with the free blocks right after it.
    while (n != head) {
        Node* node = NodeAt(p, n);
        uint32_t nu = node->nu;
        for (;;) {
            Node* node2 = NodeAt(p, n + nu * kUnitSize);
            nu += node2->nu;
            if (node2->stamp != 0 || nu >= 0x10000) break;
            NodeAt(p, node2->prev)->next = node2->next;
            NodeAt(p, node2->next)->prev = node2->prev;
            node->nu = uint16_t(nu);
        }
        n = node->next;
    }

    // Put the merged blocks back into the lists by size.
    for (n = NodeAt(p, head)->next; n != head;) {
        Node* node = NodeAt(p, n);
        uint32_t next = node->next;
        uint32_t block = n;
        unsigned nu = node->nu;
        for (; nu > 128; nu -= 128, block += 128 * kUnitSize) InsertNode(p, block, kPpmIndexes - 1);
        unsigned i = U2I(p, nu);
        if (I2U(p, i) != nu) {
            unsigned k = I2U(p, --i);
            InsertNode(p, block + k * kUnitSize, nu - k - 1);
        }
        InsertNode(p, block, i);
        n = next;
    }
}

uint32_t AllocUnitsRare(PpmModel& p, unsigned index) {
    if (p.glue_count == 0) {
        GlueFreeBlocks(p);
        if (p.free_list[index] != 0) return RemoveNode(p, index);
    }
    unsigned i = index;
    do {
        if (++i == kPpmIndexes) {
            uint32_t bytes = UnitsToBytes(I2U(p, index));
            p.glue_count--;
            if (p.units_start - p.text > bytes) {
                p.units_start -= bytes;
                return p.units_start;
            }
            return 0;
        }
    } while (p.free_list[i] == 0);
    uint32_t block = RemoveNode(p, i);
    SplitBlock(p, block, i, index);
    return block;
}

uint32_t AllocUnits(PpmModel& p, unsigned index) {
    if (p.free_list[index] != 0) return RemoveNode(p, index);
    uint32_t bytes = UnitsToBytes(I2U(p, index));
    if (bytes <= p.hi_unit - p.lo_unit) {
        uint32_t block = p.lo_unit;
        p.lo_unit += bytes;
        return block;
    }
    return AllocUnitsRare(p, index);
}

void CopyUnits(PpmModel& p, uint32_t dest, uint32_t src, unsigned nu) {
    std::memmove(Ptr(p, dest), Ptr(p, src), UnitsToBytes(nu));
}

uint32_t ShrinkUnits(PpmModel& p, uint32_t old_ptr, unsigned old_nu, unsigned new_nu) {
    unsigned i0 = U2I(p, old_nu);
    unsigned i1 = U2I(p, new_nu);
    if (i0 == i1) return old_ptr;
    if (p.free_list[i1] != 0) {
        uint32_t ptr = RemoveNode(p, i1);
        CopyUnits(p, ptr, old_ptr, new_nu);
        InsertNode(p, old_ptr, i0);
        return ptr;
    }
    SplitBlock(p, old_ptr, i0, i1);
    return old_ptr;
}

// ---- Model ---------------------------------------------------------------

void RestartModel(PpmModel& p) {
    std::memset(p.free_list, 0, sizeof(p.free_list));
    p.text = p.align_offset;
    p.hi_unit = p.text + p.size;
    p.lo_unit = p.units_start = p.hi_unit - p.size / 8 / kUnitSize * 7 * kUnitSize;
    p.glue_count = 0;

    p.order_fall = p.max_order;
    p.run_length = p.init_rl = -int32_t(p.max_order < 12 ? p.max_order : 12) - 1;
    p.prev_success = 0;

    p.hi_unit -= kUnitSize;
    p.min_context = p.max_context = p.hi_unit;
    Context* mc = Ctx(p, p.min_context);
    mc->suffix = 0;
    mc->num_stats = 256;
    mc->summ_freq = 256 + 1;
    p.found_state = p.lo_unit;
    mc->stats = p.lo_unit;
    State* states = reinterpret_cast<State*>(Ptr(p, p.lo_unit));
    p.lo_unit += UnitsToBytes(256 / 2);
    for (unsigned i = 0; i < 256; i++) {
        states[i].symbol = uint8_t(i);
        states[i].freq = 1;
        SetSuccessor(&states[i], 0);
    }

    // The starting probabilities of the binary contexts are always the same:
    // work them out once (1024 divisions would be most of a restart).
    struct InitialBinSumm {
        uint16_t values[128][64];
        InitialBinSumm() {
            for (unsigned i = 0; i < 128; i++)
                for (unsigned k = 0; k < 8; k++) {
                    uint16_t value = uint16_t(kBinScale - kInitBinEsc[k] / (i + 2));
                    for (unsigned m = 0; m < 64; m += 8) values[i][k + m] = value;
                }
        }
    };
    static const InitialBinSumm kInitialBinSumm;
    std::memcpy(p.bin_summ, kInitialBinSumm.values, sizeof(p.bin_summ));
    for (unsigned i = 0; i < 25; i++)
        for (unsigned k = 0; k < 16; k++) {
            PpmSee& s = p.see[i][k];
            s.shift = kPeriodBits - 4;
            s.summ = uint16_t((5 * i + 10) << s.shift);
            s.count = 4;
        }
}

void StartModel(PpmModel& p, unsigned max_order) {
    p.max_order = max_order;
    RestartModel(p);
    p.dummy_see.shift = kPeriodBits;
    p.dummy_see.summ = 0;
    p.dummy_see.count = 64;
}

uint32_t CreateSuccessors(PpmModel& p, bool skip) {
    uint32_t c = p.min_context;
    State* found = reinterpret_cast<State*>(Ptr(p, p.found_state));
    uint32_t up_branch = Successor(found);
    State* ps[kMaxOrder];
    unsigned num_ps = 0;
    if (!skip) ps[num_ps++] = found;

    while (Ctx(p, c)->suffix) {
        c = Ctx(p, c)->suffix;
        Context* cc = Ctx(p, c);
        State* s;
        if (cc->num_stats != 1) {
            for (s = Stats(p, cc); s->symbol != found->symbol; s++) {
            }
        } else {
            s = OneState(cc);
        }
        uint32_t successor = Successor(s);
        if (successor != up_branch) {
            c = successor;
            if (num_ps == 0) return c;
            break;
        }
        if (num_ps >= kMaxOrder) return 0;
        ps[num_ps++] = s;
    }

    State up_state;
    up_state.symbol = *Ptr(p, up_branch);
    SetSuccessor(&up_state, up_branch + 1);
    Context* cc = Ctx(p, c);
    if (cc->num_stats == 1) {
        up_state.freq = OneState(cc)->freq;
    } else {
        State* s;
        for (s = Stats(p, cc); s->symbol != up_state.symbol; s++) {
        }
        uint32_t cf = s->freq - 1;
        uint32_t s0 = cc->summ_freq - cc->num_stats - cf;
        up_state.freq = uint8_t(1 + ((2 * cf <= s0) ? (5 * cf > s0) : ((2 * cf + 3 * s0 - 1) / (2 * s0))));
    }

    do {
        uint32_t c1;
        if (p.hi_unit != p.lo_unit) {
            c1 = (p.hi_unit -= kUnitSize);
        } else if (p.free_list[0] != 0) {
            c1 = RemoveNode(p, 0);
        } else {
            c1 = AllocUnitsRare(p, 0);
            if (!c1) return 0;
        }
        Context* child = Ctx(p, c1);
        child->num_stats = 1;
        *OneState(child) = up_state;
        child->suffix = c;
        SetSuccessor(ps[--num_ps], c1);
        c = c1;
    } while (num_ps != 0);
    return c;
}

void SwapStates(State* a, State* b) {
    State t = *a;
    *a = *b;
    *b = t;
}

void UpdateModel(PpmModel& p) {
    State* found = reinterpret_cast<State*>(Ptr(p, p.found_state));
    uint32_t f_successor = Successor(found);
    Context* min_ctx = Ctx(p, p.min_context);

    if (found->freq < kMaxFreq / 4 && min_ctx->suffix != 0) {
        Context* c = Ctx(p, min_ctx->suffix);
        if (c->num_stats == 1) {
            State* s = OneState(c);
            if (s->freq < 32) s->freq++;
        } else {
            State* s = Stats(p, c);
            if (s->symbol != found->symbol) {
                do {
                    s++;
                } while (s->symbol != found->symbol);
                if (s[0].freq >= s[-1].freq) {
                    SwapStates(&s[0], &s[-1]);
                    s--;
                }
            }
            if (s->freq < kMaxFreq - 9) {
                s->freq += 2;
                c->summ_freq += 2;
            }
        }
    }

    if (p.order_fall == 0) {
        p.min_context = p.max_context = CreateSuccessors(p, true);
        if (p.min_context == 0) {
            RestartModel(p);
            return;
        }
        SetSuccessor(reinterpret_cast<State*>(Ptr(p, p.found_state)), p.min_context);
        return;
    }

    *Ptr(p, p.text) = found->symbol;
    p.text++;
    uint32_t successor = p.text;
    if (p.text >= p.units_start) {
        RestartModel(p);
        return;
    }

    if (f_successor) {
        if (f_successor <= successor) {
            uint32_t cs = CreateSuccessors(p, false);
            if (cs == 0) {
                RestartModel(p);
                return;
            }
            f_successor = cs;
        }
        if (--p.order_fall == 0) {
            successor = f_successor;
            if (p.max_context != p.min_context) p.text--;
        }
    } else {
        SetSuccessor(found, successor);
        f_successor = p.min_context;
    }

    unsigned ns = min_ctx->num_stats;
    unsigned s0 = min_ctx->summ_freq - ns - (found->freq - 1);

    for (uint32_t cref = p.max_context; cref != p.min_context; cref = Ctx(p, cref)->suffix) {
        Context* c = Ctx(p, cref);
        unsigned ns1 = c->num_stats;
        if (ns1 != 1) {
            if ((ns1 & 1) == 0) {
                // The statistics fill their units: grow them by one unit.
                unsigned old_nu = ns1 >> 1;
                unsigned i = U2I(p, old_nu);
                if (i != U2I(p, old_nu + 1)) {
                    uint32_t ptr = AllocUnits(p, i + 1);
                    if (!ptr) {
                        RestartModel(p);
                        return;
                    }
                    uint32_t old_ptr = c->stats;
                    CopyUnits(p, ptr, old_ptr, old_nu);
                    InsertNode(p, old_ptr, i);
                    c->stats = ptr;
                }
            }
            c->summ_freq = uint16_t(c->summ_freq + (2 * ns1 < ns) + 2 * ((4 * ns1 <= ns) & (c->summ_freq <= 8 * ns1)));
        } else {
            uint32_t sref = AllocUnits(p, 0);
            if (!sref) {
                RestartModel(p);
                return;
            }
            State* s = reinterpret_cast<State*>(Ptr(p, sref));
            *s = *OneState(c);
            c->stats = sref;
            if (s->freq < kMaxFreq / 4 - 1)
                s->freq = uint8_t(s->freq << 1);
            else
                s->freq = kMaxFreq - 4;
            c->summ_freq = uint16_t(s->freq + p.init_esc + (ns > 3));
        }
        uint32_t cf = 2 * uint32_t(found->freq) * (c->summ_freq + 6);
        uint32_t sf = uint32_t(s0) + c->summ_freq;
        if (cf < 6 * sf) {
            cf = 1 + (cf > sf) + (cf >= 4 * sf);
            c->summ_freq += 3;
        } else {
            cf = 4 + (cf >= 9 * sf) + (cf >= 12 * sf) + (cf >= 15 * sf);
            c->summ_freq = uint16_t(c->summ_freq + cf);
        }
        State* s = Stats(p, c) + ns1;
        SetSuccessor(s, successor);
        s->symbol = found->symbol;
        s->freq = uint8_t(cf);
        c->num_stats = uint16_t(ns1 + 1);
    }
    p.max_context = p.min_context = f_successor;
}

void Rescale(PpmModel& p) {
    Context* mc = Ctx(p, p.min_context);
    State* stats = Stats(p, mc);
    State* s = reinterpret_cast<State*>(Ptr(p, p.found_state));
    // Move the found state to the front.
    {
        State tmp = *s;
        for (; s != stats; s--) s[0] = s[-1];
        *s = tmp;
    }
    unsigned esc_freq = mc->summ_freq - s->freq;
    s->freq += 4;
    unsigned adder = (p.order_fall != 0);
    s->freq = uint8_t((s->freq + adder) >> 1);
    unsigned sum_freq = s->freq;

    unsigned i = mc->num_stats - 1;
    do {
        esc_freq -= (++s)->freq;
        s->freq = uint8_t((s->freq + adder) >> 1);
        sum_freq += s->freq;
        if (s[0].freq > s[-1].freq) {
            State* s1 = s;
            State tmp = *s1;
            do {
                s1[0] = s1[-1];
            } while (--s1 != stats && tmp.freq > s1[-1].freq);
            *s1 = tmp;
        }
    } while (--i);

    if (s->freq == 0) {
        unsigned num_stats = mc->num_stats;
        do {
            i++;
        } while ((--s)->freq == 0);
        esc_freq += i;
        mc->num_stats = uint16_t(mc->num_stats - i);
        if (mc->num_stats == 1) {
            State tmp = *stats;
            do {
                tmp.freq = uint8_t(tmp.freq - (tmp.freq >> 1));
                esc_freq >>= 1;
            } while (esc_freq > 1);
            InsertNode(p, Ref(p, stats), U2I(p, (num_stats + 1) >> 1));
            *OneState(mc) = tmp;
            p.found_state = Ref(p, OneState(mc));
            return;
        }
        unsigned n0 = (num_stats + 1) >> 1;
        unsigned n1 = (mc->num_stats + 1) >> 1;
        if (n0 != n1) mc->stats = ShrinkUnits(p, Ref(p, stats), n0, n1);
    }
    mc->summ_freq = uint16_t(sum_freq + esc_freq - (esc_freq >> 1));
    p.found_state = mc->stats;
}

PpmSee* MakeEscFreq(PpmModel& p, unsigned num_masked, uint32_t* esc_freq) {
    Context* mc = Ctx(p, p.min_context);
    unsigned non_masked = mc->num_stats - num_masked;
    if (mc->num_stats != 256) {
        PpmSee* see = p.see[p.ns_to_index[non_masked - 1]] +
                      (non_masked < unsigned(Ctx(p, mc->suffix)->num_stats) - mc->num_stats) +
                      2 * (mc->summ_freq < 11 * mc->num_stats) + 4 * (num_masked > non_masked) + p.hi_bits_flag;
        unsigned r = see->summ >> see->shift;
        see->summ = uint16_t(see->summ - r);
        *esc_freq = r + (r == 0);
        return see;
    }
    *esc_freq = 1;
    return &p.dummy_see;
}

void NextContext(PpmModel& p) {
    uint32_t c = Successor(reinterpret_cast<State*>(Ptr(p, p.found_state)));
    if (p.order_fall == 0 && c > p.text)
        p.min_context = p.max_context = c;
    else
        UpdateModel(p);
}

void Update1(PpmModel& p) {
    State* s = reinterpret_cast<State*>(Ptr(p, p.found_state));
    s->freq += 4;
    Ctx(p, p.min_context)->summ_freq += 4;
    if (s[0].freq > s[-1].freq) {
        SwapStates(&s[0], &s[-1]);
        p.found_state = Ref(p, --s);
        if (s->freq > kMaxFreq) Rescale(p);
    }
    NextContext(p);
}

void Update1First(PpmModel& p) {
    State* s = reinterpret_cast<State*>(Ptr(p, p.found_state));
    Context* mc = Ctx(p, p.min_context);
    p.prev_success = (2 * s->freq > mc->summ_freq);
    p.run_length += p.prev_success;
    mc->summ_freq += 4;
    if ((s->freq += 4) > kMaxFreq) Rescale(p);
    NextContext(p);
}

void UpdateBin(PpmModel& p) {
    State* s = reinterpret_cast<State*>(Ptr(p, p.found_state));
    s->freq = uint8_t(s->freq + (s->freq < 128 ? 1 : 0));
    p.prev_success = 1;
    p.run_length++;
    NextContext(p);
}

void Update2(PpmModel& p) {
    State* s = reinterpret_cast<State*>(Ptr(p, p.found_state));
    Ctx(p, p.min_context)->summ_freq += 4;
    if ((s->freq += 4) > kMaxFreq) Rescale(p);
    p.run_length = p.init_rl;
    UpdateModel(p);
}

// ---- Range decoder -------------------------------------------------------

uint32_t GetThreshold(PpmModel& p, uint32_t total) {
    p.range /= total;
    if (p.range == 0) {
        p.failed = true;
        p.range = 1;
        return 0;
    }
    return (p.code - p.low) / p.range;
}

void Normalize(PpmModel& p) {
    for (;;) {
        if ((p.low ^ (p.low + p.range)) >= kTop) {
            if (p.range >= kBottom) break;
            p.range = uint32_t(0u - p.low) & (kBottom - 1);
        }
        p.code = (p.code << 8) | p.in->GetByte();
        p.range <<= 8;
        p.low <<= 8;
    }
}

void RangeDecode(PpmModel& p, uint32_t start, uint32_t size) {
    p.low += start * p.range;
    p.range *= size;
    Normalize(p);
}

uint32_t RangeDecodeBit(PpmModel& p, uint32_t size0) {
    uint32_t value = GetThreshold(p, kBinScale);
    if (value < size0) {
        RangeDecode(p, 0, size0);
        return 0;
    }
    RangeDecode(p, size0, kBinScale - size0);
    return 1;
}

bool ValidContext(const PpmModel& p, uint32_t ref) {
    return ref > p.text && ref <= p.align_offset + p.size - kUnitSize;
}

int DecodeSymbol(PpmModel& p) {
    int8_t char_mask[256];
    Context* mc = Ctx(p, p.min_context);
    if (mc->num_stats != 1) {
        State* s = Stats(p, mc);
        uint32_t count = GetThreshold(p, mc->summ_freq);
        uint32_t hi_cnt = s->freq;
        if (count < hi_cnt) {
            RangeDecode(p, 0, s->freq);
            p.found_state = Ref(p, s);
            uint8_t symbol = s->symbol;
            Update1First(p);
            return symbol;
        }
        p.prev_success = 0;
        unsigned i = mc->num_stats - 1;
        do {
            if ((hi_cnt += (++s)->freq) > count) {
                RangeDecode(p, hi_cnt - s->freq, s->freq);
                p.found_state = Ref(p, s);
                uint8_t symbol = s->symbol;
                Update1(p);
                return symbol;
            }
        } while (--i);
        if (count >= mc->summ_freq) return -2;
        p.hi_bits_flag = p.hb_to_flag[reinterpret_cast<State*>(Ptr(p, p.found_state))->symbol];
        RangeDecode(p, hi_cnt, mc->summ_freq - hi_cnt);
        std::memset(char_mask, -1, sizeof(char_mask));
        char_mask[s->symbol] = 0;
        i = mc->num_stats - 1;
        do {
            char_mask[(--s)->symbol] = 0;
        } while (--i);
    } else {
        State* one = OneState(mc);
        State* found = reinterpret_cast<State*>(Ptr(p, p.found_state));
        p.hi_bits_flag = p.hb_to_flag[found->symbol];
        uint16_t* prob = &p.bin_summ[one->freq - 1][p.prev_success +
                                                     p.ns_to_bs_index[Ctx(p, mc->suffix)->num_stats - 1] +
                                                     p.hi_bits_flag + 2 * p.hb_to_flag[one->symbol] +
                                                     ((p.run_length >> 26) & 0x20)];
        if (RangeDecodeBit(p, *prob) == 0) {
            *prob = uint16_t(*prob + (1 << kIntBits) - ((*prob + (1 << (kPeriodBits - 2))) >> kPeriodBits));
            p.found_state = Ref(p, one);
            uint8_t symbol = one->symbol;
            UpdateBin(p);
            return symbol;
        }
        *prob = uint16_t(*prob - ((*prob + (1 << (kPeriodBits - 2))) >> kPeriodBits));
        p.init_esc = kExpEscape[*prob >> 10];
        std::memset(char_mask, -1, sizeof(char_mask));
        char_mask[one->symbol] = 0;
        p.prev_success = 0;
    }
    for (;;) {
        State* ps[256];
        unsigned num_masked = Ctx(p, p.min_context)->num_stats;
        do {
            p.order_fall++;
            uint32_t suffix = Ctx(p, p.min_context)->suffix;
            if (!suffix) return -1;
            if (!ValidContext(p, suffix)) return -2;
            p.min_context = suffix;
        } while (Ctx(p, p.min_context)->num_stats == num_masked);
        mc = Ctx(p, p.min_context);
        if (mc->num_stats < num_masked) return -2;
        uint32_t hi_cnt = 0;
        State* s = Stats(p, mc);
        unsigned i = 0;
        unsigned num = mc->num_stats - num_masked;
        do {
            int k = char_mask[s->symbol];
            hi_cnt += (s->freq & k);
            ps[i] = s++;
            i -= k;
        } while (i != num);

        uint32_t freq_sum;
        PpmSee* see = MakeEscFreq(p, num_masked, &freq_sum);
        freq_sum += hi_cnt;
        uint32_t count = GetThreshold(p, freq_sum);
        if (count < hi_cnt) {
            State** pps = ps;
            for (hi_cnt = 0; (hi_cnt += (*pps)->freq) <= count; pps++) {
            }
            s = *pps;
            RangeDecode(p, hi_cnt - s->freq, s->freq);
            if (see->shift < kPeriodBits && --see->count == 0) {
                see->summ = uint16_t(see->summ << 1);
                see->count = uint8_t(3 << see->shift++);
            }
            p.found_state = Ref(p, s);
            uint8_t symbol = s->symbol;
            Update2(p);
            return symbol;
        }
        if (count >= freq_sum) return -2;
        RangeDecode(p, hi_cnt, freq_sum - hi_cnt);
        see->summ = uint16_t(see->summ + freq_sum);
        do {
            char_mask[ps[--i]->symbol] = 0;
        } while (i != 0);
    }
}

}  // namespace

void PpmConstruct(PpmModel& p) {
    std::memset(&p, 0, sizeof(p));
    unsigned k = 0;
    for (unsigned i = 0; i < kPpmIndexes; i++) {
        unsigned step = (i >= 12 ? 4 : (i >> 2) + 1);
        do {
            p.units_to_index[k++] = uint8_t(i);
        } while (--step);
        p.index_to_units[i] = uint8_t(k);
    }
    p.ns_to_bs_index[0] = 0 << 1;
    p.ns_to_bs_index[1] = 1 << 1;
    std::memset(p.ns_to_bs_index + 2, 2 << 1, 9);
    std::memset(p.ns_to_bs_index + 11, 3 << 1, 256 - 11);
    unsigned i;
    for (i = 0; i < 3; i++) p.ns_to_index[i] = uint8_t(i);
    unsigned m = i;
    k = 1;
    for (; i < 256; i++) {
        p.ns_to_index[i] = uint8_t(m);
        if (--k == 0) k = (++m) - 2;
    }
    std::memset(p.hb_to_flag, 0, 0x40);
    std::memset(p.hb_to_flag + 0x40, 8, 0x100 - 0x40);
}

void PpmFree(PpmModel& p) {
    std::free(p.base);
    p.base = nullptr;
    p.size = 0;
    p.ready = false;
}

PpmInitResult PpmStartBlock(PpmModel& p, BitInput& in, int* escape_char) {
    p.in = &in;
    unsigned flags = in.GetByte();
    bool reset = (flags & 0x20) != 0;
    unsigned max_mb = 0;
    if (reset)
        max_mb = in.GetByte();
    else if (!p.ready)
        return PpmInitResult::damaged;
    if (flags & 0x40) *escape_char = in.GetByte();
    p.low = 0;
    p.code = 0;
    p.range = 0xffffffff;
    p.failed = false;
    for (int i = 0; i < 4; i++) p.code = (p.code << 8) | in.GetByte();
    if (reset) {
        p.ready = false;
        unsigned order = (flags & 0x1f) + 1;
        if (order > 16) order = 16 + (order - 16) * 3;
        if (order == 1) return PpmInitResult::damaged;
        // The header asks for 1 to 256 MB, the range the format allows.
        uint32_t size = uint32_t(max_mb + 1) << 20;
        if (p.base == nullptr || p.size != size) {
            PpmFree(p);
            uint32_t align = 4 - (size & 3);
            uint8_t* base = static_cast<uint8_t*>(std::malloc(size_t(size) + align + kUnitSize));
            if (base == nullptr) return PpmInitResult::out_of_memory;
            p.base = base;
            p.size = size;
            p.align_offset = align;
        }
        StartModel(p, order);
        p.ready = true;
    }
    return PpmInitResult::ok;
}

int PpmDecodeChar(PpmModel& p) {
    if (!p.ready || p.failed) return -1;
    if (!ValidContext(p, p.min_context)) {
        p.ready = false;
        return -1;
    }
    int symbol = DecodeSymbol(p);
    if (symbol < 0 || p.failed) {
        // The model cannot go on from here: a later block must start a new one.
        p.ready = false;
        return -1;
    }
    return symbol;
}

}  // namespace rar_legacy

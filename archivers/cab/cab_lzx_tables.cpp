#include "archivers/cab/cab_lzx.h"

namespace {

struct Tables {
    uint8_t extra[LzxMaxPositionSlots + 1];
    uint32_t base[LzxMaxPositionSlots + 1];
};

constexpr Tables MakeTables() {
    Tables t{};
    for (int i = 0; i <= LzxMaxPositionSlots; ++i) {
        int extra = i < 4 ? 0 : i / 2 - 1;
        t.extra[i] = static_cast<uint8_t>(extra > 17 ? 17 : extra);
    }
    t.base[0] = 0;
    for (int i = 1; i <= LzxMaxPositionSlots; ++i) t.base[i] = t.base[i - 1] + (1u << t.extra[i - 1]);
    return t;
}

constexpr Tables tables = MakeTables();

}  // namespace

const uint8_t LzxExtraBits[LzxMaxPositionSlots + 1] = {
#define E(i) tables.extra[i]
    E(0),  E(1),  E(2),  E(3),  E(4),  E(5),  E(6),  E(7),  E(8),  E(9),  E(10), E(11), E(12),
    E(13), E(14), E(15), E(16), E(17), E(18), E(19), E(20), E(21), E(22), E(23), E(24), E(25),
    E(26), E(27), E(28), E(29), E(30), E(31), E(32), E(33), E(34), E(35), E(36), E(37), E(38),
    E(39), E(40), E(41), E(42), E(43), E(44), E(45), E(46), E(47), E(48), E(49), E(50)
#undef E
};

const uint32_t LzxPositionBase[LzxMaxPositionSlots + 1] = {
#define B(i) tables.base[i]
    B(0),  B(1),  B(2),  B(3),  B(4),  B(5),  B(6),  B(7),  B(8),  B(9),  B(10), B(11), B(12),
    B(13), B(14), B(15), B(16), B(17), B(18), B(19), B(20), B(21), B(22), B(23), B(24), B(25),
    B(26), B(27), B(28), B(29), B(30), B(31), B(32), B(33), B(34), B(35), B(36), B(37), B(38),
    B(39), B(40), B(41), B(42), B(43), B(44), B(45), B(46), B(47), B(48), B(49), B(50)
#undef B
};

int LzxPositionSlots(int windowBits) {
    static const int slots[] = {30, 32, 34, 36, 38, 42, 50};
    if (windowBits < LzxMinWindowBits || windowBits > LzxMaxWindowBits) return 0;
    return slots[windowBits - LzxMinWindowBits];
}

// Damaged and crafted LZH streams: every decoder ends cleanly, never gives
// more than the stated size, and reports broken tables as CorruptData.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archivers/lzh/lzh_adaptive_huffman.h"
#include "archivers/lzh/lzh_codec.h"
#include "tests/archivers/lzh_codec_support.h"

namespace {

// Collects bits most significant first, as the streams are written.
struct Bits {
    std::string bytes;
    int used = 0;  // bits used in the last byte
    void Put(int n, uint32_t value) {
        for (int i = n - 1; i >= 0; i--) {
            if (used == 0) bytes.push_back(0);
            if ((value >> i) & 1) bytes.back() = static_cast<char>(bytes.back() | (0x80 >> used));
            used = (used + 1) % 8;
        }
    }
};

// A writer that refuses to take more than the stated size, so that a decoder
// that overshoots is caught at once.
struct BoundedWriter {
    std::string data;
    uint64_t limit;
    bool overflowed;
};

bool BoundedWrite(void* context, const uint8_t* buffer, size_t size) {
    BoundedWriter* w = static_cast<BoundedWriter*>(context);
    if (w->data.size() + size > w->limit) {
        w->overflowed = true;
        return false;
    }
    w->data.append(reinterpret_cast<const char*>(buffer), size);
    return true;
}

LzhResult DecodeBounded(LzhMethod method, const std::string& stream, uint64_t originalSize,
                        BoundedWriter* writer) {
    LzhTestReader reader = {&stream, 0, 1 << 20};
    writer->limit = originalSize;
    writer->overflowed = false;
    uint16_t crc = 0;
    LzhResult result = LzhDecode(method, {LzhTestRead, &reader}, stream.size(),
                                 {BoundedWrite, writer}, originalSize, &crc);
    EXPECT_LE(reader.pos, stream.size());
    return result;
}

struct Crafted {
    const char* name;
    Bits bits;
};

// Block headers of -lh5- (T, C and P codes) that must be refused.
std::vector<Crafted> CraftedLh5Streams() {
    std::vector<Crafted> rows;
    auto add = [&](const char* name) -> Bits& {
        rows.push_back({name, Bits()});
        return rows.back().bits;
    };
    {
        Bits& b = add("T code with 20 lengths");
        b.Put(16, 1);
        b.Put(5, 20);
    }
    {
        Bits& b = add("T code over-subscribed");
        b.Put(16, 1);
        b.Put(5, 3);
        b.Put(3, 1), b.Put(3, 1), b.Put(3, 1), b.Put(2, 0);
    }
    {
        Bits& b = add("T code incomplete");
        b.Put(16, 1);
        b.Put(5, 3);
        b.Put(3, 2), b.Put(3, 2), b.Put(3, 2), b.Put(2, 0);
    }
    {
        Bits& b = add("T length 17");
        b.Put(16, 1);
        b.Put(5, 2);
        b.Put(3, 7), b.Put(10, 0x3FF), b.Put(1, 0);
        b.Put(3, 1);
    }
    {
        Bits& b = add("T single symbol out of range");
        b.Put(16, 1);
        b.Put(5, 0), b.Put(5, 19);
    }
    {
        Bits& b = add("C single symbol out of range");
        b.Put(16, 1);
        b.Put(5, 0), b.Put(5, 0);
        b.Put(9, 0), b.Put(9, 510);
    }
    {
        Bits& b = add("C code with 511 lengths");
        b.Put(16, 1);
        b.Put(5, 0), b.Put(5, 3);
        b.Put(9, 511);
    }
    {
        // Every T symbol is 2: a run of 20 + 511 zero lengths.
        Bits& b = add("C zero run past the table");
        b.Put(16, 1);
        b.Put(5, 0), b.Put(5, 2);
        b.Put(9, 510), b.Put(9, 511);
    }
    {
        // Every T symbol is 3: three C lengths of 1.
        Bits& b = add("C code over-subscribed");
        b.Put(16, 1);
        b.Put(5, 0), b.Put(5, 3);
        b.Put(9, 3);
    }
    {
        Bits& b = add("C code incomplete");
        b.Put(16, 1);
        b.Put(5, 0), b.Put(5, 3);
        b.Put(9, 1);
    }
    {
        Bits& b = add("P single symbol out of range");
        b.Put(16, 1);
        b.Put(5, 0), b.Put(5, 0), b.Put(9, 0), b.Put(9, 'a');
        b.Put(4, 0), b.Put(4, 14);
    }
    {
        Bits& b = add("P code with 15 lengths");
        b.Put(16, 1);
        b.Put(5, 0), b.Put(5, 0), b.Put(9, 0), b.Put(9, 'a');
        b.Put(4, 15);
    }
    {
        // The first code is a match of 3 bytes at distance 1: before the start.
        Bits& b = add("match before the start");
        b.Put(16, 1);
        b.Put(5, 0), b.Put(5, 0), b.Put(9, 0), b.Put(9, 256);
        b.Put(4, 0), b.Put(4, 0);
    }
    return rows;
}

// A literal 'a' and then a match of 4 bytes at `distance` (1 or 2): C has
// the two symbols 'a' and 257 with 1-bit codes, through a T code of the two
// symbols 2 (a run of zeros) and 3 (length 1).
std::string LiteralThenMatch(int distance) {
    Bits b;
    b.Put(16, 2);
    b.Put(5, 4);
    b.Put(3, 0), b.Put(3, 0), b.Put(3, 1), b.Put(2, 0), b.Put(3, 1);
    b.Put(9, 258);
    b.Put(1, 0), b.Put(9, 97 - 20);   // lengths 0-96 zero
    b.Put(1, 1);                      // 'a' length 1
    b.Put(1, 0), b.Put(9, 159 - 20);  // lengths 98-256 zero
    b.Put(1, 1);                      // 257 length 1
    b.Put(4, 0), b.Put(4, static_cast<uint32_t>(distance - 1));
    b.Put(1, 0);  // 'a'
    b.Put(1, 1);  // match of 4
    return b.bytes;
}

TEST(LzhCodecHostile, MatchBeforeTheStartIsCorruptData) {
    BoundedWriter writer;
    EXPECT_EQ(LzhResult::Ok, DecodeBounded(LzhMethod::Lh5, LiteralThenMatch(1), 5, &writer));
    EXPECT_EQ("aaaaa", writer.data);
    EXPECT_EQ(LzhResult::CorruptData,
              DecodeBounded(LzhMethod::Lh5, LiteralThenMatch(2), 5, &writer));
}

TEST(LzhCodecHostile, BrokenTablesAreCorruptData) {
    for (const Crafted& row : CraftedLh5Streams()) {
        std::string stream = row.bits.bytes + std::string(8, '\0');
        for (LzhMethod method : {LzhMethod::Lh4, LzhMethod::Lh5}) {
            BoundedWriter writer;
            EXPECT_EQ(LzhResult::CorruptData, DecodeBounded(method, stream, 1000, &writer))
                << row.name << " " << LzhMethodName(method);
            EXPECT_FALSE(writer.overflowed) << row.name;
        }
    }
}

// -lh1- streams begin with a dictionary of 4096 blanks, and old encoders
// match against it when a file begins with blanks: such a match is data, not
// damage, at any distance up to the whole dictionary.
TEST(LzhCodecHostile, Lh1MatchesReachIntoTheBlankDictionary) {
    for (uint32_t position : {0u, 100u, 4095u}) {
        LzhAdaptiveTree tree;
        LzhAdaptiveTreeStart(&tree);
        Bits b;
        // The code of symbol 256 (a match of 3 bytes): the path from its leaf
        // up to the root, written root first.
        std::vector<int> path;
        for (int node = tree.parent[256 + LzhAdaptiveTree::kNodes]; node != LzhAdaptiveTree::kRoot;
             node = tree.parent[node])
            path.push_back(node & 1);
        for (size_t i = path.size(); i-- > 0;) b.Put(1, static_cast<uint32_t>(path[i]));
        // The position: the upper six bits in the fixed code, then six bits.
        uint32_t high = position >> 6;
        uint32_t code = 0;
        int length = 0;
        uint32_t next = 0;
        for (int len = 1; len <= 8; len++) {
            for (uint32_t s = 0; s < 64; s++) {
                if (kLzhAdaptivePositionLengths[s] != len) continue;
                if (s == high) {
                    code = next;
                    length = len;
                }
                next++;
            }
            next <<= 1;
        }
        b.Put(length, code);
        b.Put(6, position & 63);
        BoundedWriter writer;
        EXPECT_EQ(LzhResult::Ok, DecodeBounded(LzhMethod::Lh1, b.bytes, 3, &writer))
            << "position " << position;
        EXPECT_EQ("   ", writer.data) << "position " << position;
    }
}

// Codes that take no bits (single-symbol tables) must not let a short stream
// turn into endless output: once the stream is used up, decoding stops.
TEST(LzhCodecHostile, ZeroBitCodesStopAtTheEndOfTheStream) {
    Bits b;
    b.Put(16, 0xFFFF);
    b.Put(5, 0), b.Put(5, 0), b.Put(9, 0), b.Put(9, 'a');
    b.Put(4, 0), b.Put(4, 0);
    for (LzhMethod method : {LzhMethod::Lh5, LzhMethod::Lh7}) {
        BoundedWriter writer;
        EXPECT_EQ(LzhResult::CorruptData,
                  DecodeBounded(method, b.bytes, uint64_t(1) << 40, &writer))
            << LzhMethodName(method);
        EXPECT_LT(writer.data.size(), 1u << 20) << LzhMethodName(method);
        // The same stream for exactly the codes it holds is fine.
        EXPECT_EQ(LzhResult::Ok, DecodeBounded(method, b.bytes, 0xFFFF, &writer))
            << LzhMethodName(method);
        EXPECT_TRUE(writer.data == std::string(0xFFFF, 'a')) << LzhMethodName(method);
    }
    // -lh1- codes take at least one bit; zeros past the end are not enough.
    BoundedWriter writer;
    EXPECT_EQ(LzhResult::CorruptData,
              DecodeBounded(LzhMethod::Lh1, "\x12\x34", uint64_t(1) << 40, &writer));
}

// Random damage to valid streams of every method: each decode ends, never
// writes more than the stated size, and gives Ok only with exactly that size.
TEST(LzhCodecHostile, MutatedStreamsEndCleanly) {
    const LzhMethod methods[] = {LzhMethod::Lh0, LzhMethod::Lh1, LzhMethod::Lh4, LzhMethod::Lh5,
                                 LzhMethod::Lh6, LzhMethod::Lh7};
    std::string sources[] = {LzhSampleText(12000, 61), LzhMixedCorpus(20000, 62),
                             std::string(5000, 'z') + LzhRandomBytes(3000, 63)};
    LzhTestRandom random = {64};
    const int kRounds = 3000;
    for (LzhMethod method : methods) {
        std::vector<std::string> streams;
        for (const std::string& source : sources) {
            std::string stream;
            uint16_t crc;
            // -lh4- streams are -lh5- streams that stay within 4 KB.
            LzhMethod encodeAs = method == LzhMethod::Lh4 ? LzhMethod::Lh5 : method;
            ASSERT_EQ(LzhResult::Ok, LzhTestEncode(encodeAs, source, &stream, &crc));
            streams.push_back(stream);
        }
        int clean = 0;
        for (int round = 0; round < kRounds; round++) {
            size_t which = random.Next() % streams.size();
            std::string s = streams[which];
            uint64_t size = sources[which].size();
            switch (random.Next() % 6) {
            case 0:  // flip a few bits
            case 1:
                for (uint32_t k = 1 + random.Next() % 8; k > 0 && !s.empty(); k--)
                    s[random.Next() % s.size()] ^= static_cast<char>(1 << (random.Next() % 8));
                break;
            case 2:  // overwrite a stretch
                if (!s.empty()) {
                    size_t at = random.Next() % s.size();
                    for (size_t k = at; k < s.size() && k < at + 1 + random.Next() % 40; k++)
                        s[k] = static_cast<char>(random.Next());
                }
                break;
            case 3:  // cut short
                s.resize(random.Next() % (s.size() + 1));
                break;
            case 4:  // wrong original size
                size = random.Next() % 2 ? size / (2 + random.Next() % 4)
                                         : size * (2 + random.Next() % 1000);
                break;
            default:  // garbage from the start of a block
                if (!s.empty()) s[random.Next() % 4 % s.size()] = static_cast<char>(random.Next());
                s[0] = static_cast<char>(random.Next());
                break;
            }
            BoundedWriter writer;
            LzhResult result = DecodeBounded(method, s, size, &writer);
            ASSERT_FALSE(writer.overflowed) << LzhMethodName(method) << " round " << round;
            if (result == LzhResult::Ok) {
                ASSERT_EQ(size, writer.data.size()) << LzhMethodName(method) << " round " << round;
                clean++;
            }
        }
        // Some damage goes unnoticed by the codes (only the CRC would tell),
        // but most of it must be caught.
        EXPECT_LT(clean, kRounds) << LzhMethodName(method);
    }
}

}  // namespace

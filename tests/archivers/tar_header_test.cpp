// The tar header fields: octal and base-256 numbers, pax records, and the
// blocks the writer builds.
#include <gtest/gtest.h>

#include <cstring>

#include "archivers/tar/tar_header.h"

TEST(TarHeader, NumbersInOctalAndBase256) {
    struct Case {
        const char* name;
        std::string field;  // Exactly the field's width (12 bytes).
        bool ok;
        int64_t value;
    };
    auto base256 = [](bool negative, std::string tail) {
        std::string field(12, negative ? '\xFF' : '\0');
        field[0] = negative ? '\xFF' : '\x80';
        field.replace(12 - tail.size(), tail.size(), tail);
        return field;
    };
    const Case cases[] = {
        {"octal with NUL", std::string("00000000644\0", 12), true, 0644},
        {"leading blanks, blank end", std::string("      644   ", 12), true, 0644},
        {"empty field", std::string(12, '\0'), true, 0},
        {"largest octal", std::string("77777777777\0", 12), true, 077777777777},
        {"a digit 8", std::string("00000000648\0", 12), false, 0},
        {"text after the digits", std::string("644abc\0\0\0\0\0\0", 12), false, 0},
        {"base-256 positive", base256(false, std::string("\x02\x00\x00\x00\x00", 5)), true, 1ll << 33},
        {"base-256 negative", base256(true, std::string("\xFF\xFF\xFF\xFE", 4)), true, -2},
        {"base-256 past 63 bits", base256(false, std::string("\x80\x00\x00\x00\x00\x00\x00\x00", 8)), false, 0},
        {"base-256 with high bytes set", base256(false, std::string("\x01\x00\x00\x00\x00\x00\x00\x00\x00", 9)), false, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.field.size(), 12u) << c.name;
        int64_t value = -12345;
        bool ok = TarParseNumber(reinterpret_cast<const unsigned char*>(c.field.data()), 12, &value);
        EXPECT_EQ(ok, c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.name;
        }
    }
}

TEST(TarHeader, PaxRecords) {
    struct Case {
        const char* name;
        std::string data;
        bool ok;
        std::string path;
        uint64_t size;
        int64_t mtime;
    };
    const Case cases[] = {
        {"path, size and fractional mtime", "14 path=a.txt\n16 size=1234567\n30 mtime=1700000000.123456789\n", true,
         "a.txt", 1234567, 1700000000},
        {"negative mtime", "16 mtime=-100.5\n", true, "", 0, -100},
        {"value with blanks and =", "18 path=a b=c.txt\n", true, "a b=c.txt", 0, 0},
        {"zero padding after the records", std::string("14 path=a.txt\n\0\0\0", 17), true, "a.txt", 0, 0},
        {"length past the data", "99 path=a.txt\n", false, "", 0, 0},
        {"length too short", "3 p\n", false, "", 0, 0},
        {"no newline at the record's end", "14 path=a.txtX", false, "", 0, 0},
        {"no =", "11 pathabc\n", false, "", 0, 0},
        {"size that is no number", "12 size=12x\n", false, "", 0, 0},
        {"no length", "path=a.txt\n", false, "", 0, 0},
    };
    for (const Case& c : cases) {
        TarPaxValues values;
        EXPECT_EQ(TarParsePax(c.data.data(), c.data.size(), &values), c.ok) << c.name;
        if (!c.ok) continue;
        EXPECT_EQ(values.path, c.path) << c.name;
        EXPECT_EQ(values.size, c.size) << c.name;
        EXPECT_EQ(values.mtime, c.mtime) << c.name;
    }
}

TEST(TarHeader, BuiltBlocksCarryTheirFields) {
    struct Case {
        const char* name;
        uint64_t size;
        int64_t mtime;
    };
    const Case cases[] = {
        {"small", 5, 1000000000},
        {"8 GiB and more in base-256", 10ull << 30, 1000000000},
        {"time before 1970 in base-256", 0, -86400},
    };
    for (const Case& c : cases) {
        TarHeaderFields fields;
        fields.name = "dir/name.txt";
        fields.linkName = "target";
        fields.size = c.size;
        fields.mtime = c.mtime;
        fields.mode = 0444;
        unsigned char block[TarBlockSize];
        TarBuildHeader(fields, block);
        EXPECT_TRUE(TarChecksumMatches(block)) << c.name;
        int64_t size = 0, mtime = 0, mode = 0;
        ASSERT_TRUE(TarParseNumber(block + TarSizeOffset, TarSizeWidth, &size)) << c.name;
        ASSERT_TRUE(TarParseNumber(block + TarMtimeOffset, TarMtimeWidth, &mtime)) << c.name;
        ASSERT_TRUE(TarParseNumber(block + TarModeOffset, TarModeWidth, &mode)) << c.name;
        EXPECT_EQ(static_cast<uint64_t>(size), c.size) << c.name;
        EXPECT_EQ(mtime, c.mtime) << c.name;
        EXPECT_EQ(mode, 0444) << c.name;
        EXPECT_EQ(TarHeaderName(block), "dir/name.txt") << c.name;
        EXPECT_EQ(TarHeaderLinkName(block), "target") << c.name;
        EXPECT_EQ(memcmp(block + TarMagicOffset, "ustar  ", 8), 0) << c.name;
        block[0] ^= 1;
        EXPECT_FALSE(TarChecksumMatches(block)) << c.name;
    }
}

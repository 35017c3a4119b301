// LZX features our encoder does not write, in a frame put together by hand:
// the x86 call translation (E8) undone in an uncompressed block, and an odd
// block length with its pad byte. cabextract decodes the same cabinet; both
// must give the same bytes.
#include <gtest/gtest.h>

#include "archivers/cab/cab_format.h"
#include "tests/archivers/cab_hand_made.h"
#include "tests/archivers/cab_library.h"
#include "tests/archivers/unlha_library.h"
#include "tests/support/test_paths.h"

namespace {

struct Bits {
    std::string out;
    uint32_t buffer = 0;
    int count = 0;
    void Put(uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i) {
            buffer = buffer << 1 | ((value >> i) & 1);
            if (++count == 16) {
                out.push_back(static_cast<char>(buffer & 0xFF));
                out.push_back(static_cast<char>(buffer >> 8));
                buffer = 0;
                count = 0;
            }
        }
    }
};

void Put32(std::string* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>(v >> (8 * i)));
}

}  // namespace

TEST(CabLzx, CallTranslationInAnUncompressedBlockMatchesCabextract) {
    CabLibrary library;
    ASSERT_TRUE(library.Loaded());
    // Calls with targets inside and outside the translated range, negative
    // ones, and one too close to the end of the frame to be translated.
    std::string raw = RandomData(1001, 91);
    const uint32_t targets[] = {0, 100, 5000, 0xFFFFFF00u, 0x7FFFFFF0u, 0x80000010u, 11999999u, 12000000u};
    for (size_t i = 0; i < sizeof targets / sizeof targets[0]; ++i) {
        size_t at = 40 + i * 97;
        raw[at] = static_cast<char>(0xE8);
        for (int k = 0; k < 4; ++k) raw[at + 1 + k] = static_cast<char>(targets[i] >> (8 * k));
    }
    raw[raw.size() - 6] = static_cast<char>(0xE8);
    Bits bits;
    bits.Put(1, 1);            // Call translation on,
    bits.Put(12000000 >> 16, 16);
    bits.Put(12000000 & 0xFFFF, 16);
    bits.Put(3, 3);            // an uncompressed block
    bits.Put(static_cast<uint32_t>(raw.size()) >> 8, 16);
    bits.Put(static_cast<uint32_t>(raw.size()) & 0xFF, 8);
    bits.Put(0, 16 - bits.count);  // padding to 16 bits
    std::string frame = bits.out;
    for (int r = 0; r < 3; ++r) Put32(&frame, 1);
    frame += raw;
    frame.push_back('\0');  // The pad byte of an odd block.

    std::string root = MakeScratchFolder("cab_lzx_translation");
    std::string cabinet = root + "calls.cab";
    HandBlock block{frame, static_cast<uint16_t>(raw.size()), true};
    ASSERT_TRUE(WriteWholeFile(cabinet, HandCabinet(CabLzxCompressionType(16), {block},
                                                    {{"calls.bin", static_cast<uint32_t>(raw.size()), 0, 0}})));
    std::string byCabextract = root + "cabextract\\";
    CreateDirectoryA(byCabextract.c_str(), nullptr);
    ASSERT_EQ(CabextractInto(cabinet, byCabextract), 0);
    std::string expected;
    ASSERT_TRUE(ReadWholeFile(byCabextract + "calls.bin", &expected));
    EXPECT_NE(expected, raw) << "cabextract translated nothing";
    std::string ours = root + "ours\\", report;
    EXPECT_EQ(library.Run("-x " + Quoted(cabinet) + " " + Quoted(ours) + " *.*", &report), 0) << report;
    std::string decoded;
    ASSERT_TRUE(ReadWholeFile(ours + "calls.bin", &decoded)) << report;
    EXPECT_TRUE(decoded == expected) << "the call translation differs from cabextract's";
}

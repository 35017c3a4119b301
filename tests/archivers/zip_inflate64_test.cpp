// The Deflate64 decoder on hand-made bit streams: the parts where Deflate64
// differs from deflate (length code 285 with 16 extra bits, distance codes 30
// and 31, the 64 KB window), and streams that break the rules. Archives made
// by 7-Zip are read in the library tests.
#include <gtest/gtest.h>

#include <cstring>

#include "archivers/zip/zip_inflate64.h"
#include "tests/archivers/zip_test_files.h"

namespace {

// Writes bits the way deflate packs them: values low bit first, Huffman codes
// high bit first.
struct BitWriter {
    std::string bytes;
    uint32_t pending = 0;
    int count = 0;
    void Bits(uint32_t value, int n) {
        for (int i = 0; i < n; ++i) {
            pending |= ((value >> i) & 1u) << count;
            if (++count == 8) Flush();
        }
    }
    void Code(uint32_t code, int n) {
        for (int i = n - 1; i >= 0; --i) Bits((code >> i) & 1u, 1);
    }
    void Flush() {
        bytes += static_cast<char>(pending);
        pending = 0;
        count = 0;
    }
    void Align() {
        if (count > 0) Flush();
    }
    // The fixed code of one literal/length symbol.
    void Fixed(unsigned symbol) {
        if (symbol < 144) Code(0x30 + symbol, 8);
        else if (symbol < 256) Code(0x190 + symbol - 144, 9);
        else if (symbol < 280) Code(symbol - 256, 7);
        else Code(0xC0 + symbol - 280, 8);
    }
    void Stored(const std::string& data, bool last) {
        Bits(last ? 1 : 0, 1);
        Bits(0, 2);
        Align();
        Bits(static_cast<uint32_t>(data.size()), 16);
        Bits(static_cast<uint32_t>(data.size()) ^ 0xFFFF, 16);
        bytes += data;
    }
    std::string Finish() {
        Align();
        return bytes;
    }
};

struct Source {
    const std::string* data;
    size_t position;
};

size_t ReadSome(void* context, uint8_t* buffer, size_t capacity) {
    // Small pieces, so that refills fall in the middle of codes.
    Source* source = static_cast<Source*>(context);
    size_t length = std::min<size_t>({capacity, source->data->size() - source->position, 777});
    memcpy(buffer, source->data->data() + source->position, length);
    source->position += length;
    return length;
}

bool Collect(void* context, const uint8_t* data, size_t length) {
    static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(data), length);
    return true;
}

bool Refuse(void*, const uint8_t*, size_t) { return false; }

Inflate64Result Decode(const std::string& stream, std::string* output, const char** problem = nullptr) {
    Source source = {&stream, 0};
    output->clear();
    return Inflate64(ReadSome, &source, Collect, output, problem);
}

// A match as the format defines it: byte by byte, so that it may overlap itself.
void CopyMatch(std::string* text, size_t distance, size_t length) {
    size_t from = text->size() - distance;
    for (size_t i = 0; i < length; ++i) text->push_back((*text)[from + i]);
}

}  // namespace

TEST(ZipInflate64, LongLengthsAndFarDistancesOfDeflate64) {
    // 65,635 bytes of history in two stored blocks, then one fixed block with
    // the matches only Deflate64 has.
    std::string first = RandomBytes(65535, 3), second = RandomBytes(100, 4);
    BitWriter writer;
    writer.Stored(first, false);
    writer.Stored(second, false);
    writer.Bits(1, 1);  // Last block, fixed codes.
    writer.Bits(1, 2);
    std::string expected = first + second;
    struct Match {
        uint32_t lengthExtra;  // Length code 285: 3 + 16 extra bits.
        unsigned distanceCode;
        uint32_t distanceExtra;
        size_t distance;
    } matches[] = {
        {1000, 30, 5000, 32769 + 5000},
        {65535, 31, 16383, 65536},  // The longest match from the farthest distance.
        {0, 31, 0, 49153},
        {7, 29, 0, 24577},
    };
    for (const Match& match : matches) {
        writer.Fixed(285);
        writer.Bits(match.lengthExtra, 16);
        writer.Code(match.distanceCode, 5);
        writer.Bits(match.distanceExtra, 14 - (match.distanceCode == 29 ? 1 : 0));
        CopyMatch(&expected, match.distance, 3 + match.lengthExtra);
    }
    writer.Fixed('Z');
    writer.Fixed(256);
    expected += 'Z';
    std::string stream = writer.Finish();

    std::string output;
    const char* problem = nullptr;
    ASSERT_EQ(Decode(stream, &output, &problem), Inflate64Result::Ok) << (problem ? problem : "");
    EXPECT_EQ(output.size(), expected.size());
    EXPECT_TRUE(output == expected);

    // Every shorter cut of the stream is reported as truncated, never as done.
    for (size_t cut : {size_t(0), size_t(1), size_t(4), stream.size() / 2, stream.size() - 1}) {
        Inflate64Result result = Decode(stream.substr(0, cut), &output);
        EXPECT_EQ(result, Inflate64Result::Truncated) << "cut at " << cut;
    }
    // A writer that refuses stops the decoding.
    Source source = {&stream, 0};
    EXPECT_EQ(Inflate64(ReadSome, &source, Refuse, nullptr, nullptr), Inflate64Result::WriteStopped);
}

TEST(ZipInflate64, StreamsThatBreakTheRulesAreRefused) {
    struct Case {
        const char* name;
        std::string stream;
    };
    std::vector<Case> cases;
    {
        BitWriter w;
        w.Bits(1, 1);
        w.Bits(3, 2);
        cases.push_back({"block type 3", w.Finish()});
    }
    {
        BitWriter w;
        w.Bits(1, 1);
        w.Bits(0, 2);
        w.Align();
        w.Bits(5, 16);
        w.Bits(5, 16);  // Not the complement.
        w.bytes += "hello";
        cases.push_back({"stored length without its complement", w.Finish()});
    }
    {
        BitWriter w;
        w.Bits(1, 1);
        w.Bits(1, 2);
        w.Fixed('a');
        w.Fixed(257);  // Length 3 ...
        w.Code(1, 5);  // ... from 2 back, with 1 byte decoded.
        w.Fixed(256);
        cases.push_back({"distance before the start", w.Finish()});
    }
    for (unsigned symbol : {286u, 287u}) {
        BitWriter w;
        w.Bits(1, 1);
        w.Bits(1, 2);
        w.Fixed(symbol);
        w.Code(0, 5);
        w.Fixed(256);
        cases.push_back({symbol == 286 ? "length code 286" : "length code 287", w.Finish()});
    }
    {
        BitWriter w;
        w.Bits(1, 1);
        w.Bits(2, 2);
        w.Bits(30, 5);  // 287 literal/length codes.
        w.Bits(0, 5);
        w.Bits(0, 4);
        w.Bits(0xFFF, 12);
        cases.push_back({"too many literal/length codes", w.Finish()});
    }
    {
        // Code length code: 16 and 0 with one bit each; the first length read
        // is "repeat the previous one", of which there is none.
        BitWriter w;
        w.Bits(1, 1);
        w.Bits(2, 2);
        w.Bits(0, 5);
        w.Bits(0, 5);
        w.Bits(0, 4);  // Four code length codes: 16, 17, 18, 0.
        w.Bits(1, 3);
        w.Bits(0, 3);
        w.Bits(0, 3);
        w.Bits(1, 3);
        w.Code(1, 1);  // Symbol 16.
        w.Bits(0, 2);
        w.Bits(0, 32);
        cases.push_back({"repeat with no previous length", w.Finish()});
    }
    {
        BitWriter w;
        w.Bits(1, 1);
        w.Bits(2, 2);
        w.Bits(0, 5);
        w.Bits(0, 5);
        w.Bits(0, 4);
        for (int i = 0; i < 4; ++i) w.Bits(1, 3);  // Four codes of one bit: over-subscribed.
        w.Bits(0, 32);
        cases.push_back({"over-subscribed code length code", w.Finish()});
    }
    {
        // Lengths 0 for everything (18 repeats zeros): no end-of-block code.
        BitWriter w;
        w.Bits(1, 1);
        w.Bits(2, 2);
        w.Bits(0, 5);
        w.Bits(0, 5);
        w.Bits(0, 4);
        w.Bits(0, 3);
        w.Bits(0, 3);
        w.Bits(1, 3);  // 18: one bit.
        w.Bits(1, 3);  // 0: one bit.
        w.Code(1, 1);  // 18 ...
        w.Bits(127, 7);  // ... 138 zeros,
        w.Code(1, 1);
        w.Bits(108, 7);  // ... and 119 more: 257 literal/length codes.
        w.Code(0, 1);  // One distance length of 0.
        w.Bits(0, 32);
        cases.push_back({"no end-of-block code", w.Finish()});
    }
    for (const Case& c : cases) {
        std::string output;
        const char* problem = nullptr;
        Inflate64Result result = Decode(c.stream, &output, &problem);
        EXPECT_EQ(result, Inflate64Result::Damaged) << c.name;
        EXPECT_NE(problem, nullptr) << c.name;
    }
}

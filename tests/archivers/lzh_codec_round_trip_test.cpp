// Every LZH encoder against its decoder, over inputs chosen for the edges of
// the formats: empty and tiny inputs, block and dictionary boundaries, long
// matches, incompressible data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archivers/lzh/lzh_codec.h"
#include "tests/archivers/lzh_codec_support.h"

namespace {

struct Input {
    std::string name;
    std::string data;
};

std::vector<Input> RoundTripInputs() {
    std::vector<Input> inputs;
    inputs.push_back({"empty", ""});
    inputs.push_back({"one byte", "Q"});
    inputs.push_back({"two bytes", "QQ"});
    inputs.push_back({"zeros 1 MB", std::string(1 << 20, '\0')});
    inputs.push_back({"random 200 KB", LzhRandomBytes(200000, 11)});
    // Random bytes are all literals: 65535 codes fill one block to its 16-bit
    // limit, 65536 codes need a second block.
    inputs.push_back({"random 65535", LzhRandomBytes(65535, 16)});
    inputs.push_back({"random 65536", LzhRandomBytes(65536, 17)});
    inputs.push_back({"text 300 KB", LzhSampleText(300000, 12)});
    inputs.push_back({"blanks first", std::string(300, ' ') + LzhSampleText(5000, 13)});
    // Around the dictionaries (4, 8, 32 and 64 KB).
    for (size_t size : {4095, 4096, 4097, 8191, 8192, 8193, 32767, 32768, 32769, 65535, 65536,
                        65537}) {
        inputs.push_back({"text " + std::to_string(size), LzhSampleText(size, size)});
    }
    // Repeats at distances just inside and just beyond each dictionary.
    for (size_t period : {4095, 4096, 4097, 8191, 8192, 8193, 32767, 32768, 32769, 65535, 65536,
                          65537}) {
        std::string block = LzhRandomBytes(period, period);
        inputs.push_back({"period " + std::to_string(period), block + block + block.substr(0, 999)});
    }
    // Long matches: a short random piece repeated, and runs of every length.
    std::string piece = LzhRandomBytes(1000, 14);
    std::string repeated;
    for (int i = 0; i < 300; i++) repeated += piece;
    inputs.push_back({"repeated 1000", repeated});
    std::string runs;
    for (int length = 1; length < 600; length++) runs.append(length, static_cast<char>(length));
    inputs.push_back({"runs", runs});
    inputs.push_back({"mixed", LzhMixedCorpus(700000, 15)});
    return inputs;
}

uint16_t Crc(const std::string& s) {
    return LzhCrc16(0, reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

TEST(LzhCodecRoundTrip, EveryMethodAndInput) {
    const LzhMethod methods[] = {LzhMethod::Lh0, LzhMethod::Lh1, LzhMethod::Lh5, LzhMethod::Lh6,
                                 LzhMethod::Lh7};
    for (const Input& input : RoundTripInputs()) {
        for (LzhMethod method : methods) {
            std::string row = std::string(LzhMethodName(method)) + " " + input.name;
            std::string stream;
            uint16_t encodeCrc = 0;
            ASSERT_EQ(LzhResult::Ok, LzhTestEncode(method, input.data, &stream, &encodeCrc)) << row;
            EXPECT_EQ(Crc(input.data), encodeCrc) << row;
            std::string out;
            uint16_t decodeCrc = 0;
            ASSERT_EQ(LzhResult::Ok,
                      LzhTestDecode(method, stream, input.data.size(), &out, &decodeCrc))
                << row;
            EXPECT_TRUE(out == input.data) << row;
            EXPECT_EQ(encodeCrc, decodeCrc) << row;
            // Incompressible data grows by little more than the tables; the
            // adaptive code starts out with 314 equal symbols and grows more.
            size_t slack = method == LzhMethod::Lh1 ? input.data.size() / 64 + 64
                                                    : input.data.size() / 256 + 16;
            if (method != LzhMethod::Lh0) {
                EXPECT_LE(stream.size(), input.data.size() + slack) << row;
            }
        }
    }
}

// The ratios the encoders must at least reach on typical data (jlha reaches
// about the same), so that a broken match finder does not go unnoticed.
TEST(LzhCodecRoundTrip, CompressesWell) {
    struct Row {
        LzhMethod method;
        const char* input;
        double ratio;  // compressed / original at most
    };
    const Row rows[] = {{LzhMethod::Lh1, "text", 0.27}, {LzhMethod::Lh5, "text", 0.25},
                        {LzhMethod::Lh6, "text", 0.24}, {LzhMethod::Lh7, "text", 0.24},
                        {LzhMethod::Lh5, "zeros", 0.001}, {LzhMethod::Lh7, "zeros", 0.001},
                        {LzhMethod::Lh1, "zeros", 0.03}};
    std::string text = LzhSampleText(500000, 6);
    std::string zeros(1 << 20, '\0');
    for (const Row& r : rows) {
        const std::string& data = std::string(r.input) == "text" ? text : zeros;
        std::string stream;
        uint16_t crc;
        ASSERT_EQ(LzhResult::Ok, LzhTestEncode(r.method, data, &stream, &crc)) << r.input;
        EXPECT_LE(static_cast<double>(stream.size()), r.ratio * data.size())
            << LzhMethodName(r.method) << " " << r.input << ": " << stream.size();
    }
}

// Readers that hand out a few bytes at a time give the same streams.
TEST(LzhCodecRoundTrip, SmallReaderPiecesGiveTheSameResult) {
    std::string data = LzhMixedCorpus(150000, 21);
    for (LzhMethod method : {LzhMethod::Lh1, LzhMethod::Lh5, LzhMethod::Lh7}) {
        std::string whole, pieces, out;
        uint16_t crc1, crc2, crc3;
        ASSERT_EQ(LzhResult::Ok, LzhTestEncode(method, data, &whole, &crc1)) << LzhMethodName(method);
        ASSERT_EQ(LzhResult::Ok, LzhTestEncode(method, data, &pieces, &crc2, 13))
            << LzhMethodName(method);
        EXPECT_TRUE(whole == pieces) << LzhMethodName(method);
        ASSERT_EQ(LzhResult::Ok, LzhTestDecode(method, whole, data.size(), &out, &crc3, 5))
            << LzhMethodName(method);
        EXPECT_TRUE(out == data) << LzhMethodName(method);
    }
}

// -lh4- differs from -lh5- only in its 4 KB dictionary: a -lh5- stream whose
// matches stay within 4 KB is a valid -lh4- stream, one that reaches further is not.
TEST(LzhCodecRoundTrip, Lh4DecodesWithinItsDictionaryOnly) {
    std::string near = LzhSampleText(4000, 31);
    std::string stream, out;
    uint16_t crc, crc2;
    ASSERT_EQ(LzhResult::Ok, LzhTestEncode(LzhMethod::Lh5, near, &stream, &crc));
    EXPECT_EQ(LzhResult::Ok, LzhTestDecode(LzhMethod::Lh4, stream, near.size(), &out, &crc2));
    EXPECT_TRUE(out == near);
    EXPECT_EQ(crc, crc2);

    std::string block = LzhRandomBytes(6000, 32);
    std::string far = block + block;
    ASSERT_EQ(LzhResult::Ok, LzhTestEncode(LzhMethod::Lh5, far, &stream, &crc));
    EXPECT_EQ(LzhResult::CorruptData, LzhTestDecode(LzhMethod::Lh4, stream, far.size(), &out, &crc2));
}

long FailingRead(void*, uint8_t*, size_t) { return -1; }
bool RefusingWrite(void*, const uint8_t*, size_t) { return false; }

TEST(LzhCodecRoundTrip, EncoderReportsReaderAndWriterFailures) {
    std::string data = LzhSampleText(100000, 41);
    for (LzhMethod method : {LzhMethod::Lh0, LzhMethod::Lh1, LzhMethod::Lh5, LzhMethod::Lh7}) {
        const char* name = LzhMethodName(method);
        uint64_t compressed = 0;
        uint16_t crc = 0;
        LzhTestWriter writer;
        EXPECT_EQ(LzhResult::ReadError, LzhEncode(method, {FailingRead, nullptr}, 10,
                                                  {LzhTestWrite, &writer}, &compressed, &crc))
            << name;
        // The input ends before its stated size.
        LzhTestReader reader = {&data, 0, 1 << 20};
        EXPECT_EQ(LzhResult::ReadError,
                  LzhEncode(method, {LzhTestRead, &reader}, data.size() + 1,
                            {LzhTestWrite, &writer}, &compressed, &crc))
            << name;
        LzhTestReader again = {&data, 0, 1 << 20};
        EXPECT_EQ(LzhResult::WriteError,
                  LzhEncode(method, {LzhTestRead, &again}, data.size(), {RefusingWrite, nullptr},
                            &compressed, &crc))
            << name;
    }
}

}  // namespace

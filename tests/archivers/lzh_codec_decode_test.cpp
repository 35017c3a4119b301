// The LZH decoders against streams made by jlha, and the CRC.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archivers/lzh/lzh_codec.h"
#include "tests/archivers/lzh_codec_support.h"
#include "tests/support/test_paths.h"

namespace {

uint16_t BitwiseCrc16(const std::string& s) {
    unsigned crc = 0;
    for (unsigned char c : s) {
        crc ^= c;
        for (int i = 0; i < 8; i++) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return static_cast<uint16_t>(crc);
}

uint16_t Crc(const std::string& s, uint16_t start = 0) {
    return LzhCrc16(start, reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

TEST(LzhCodecCrc, KnownValues) {
    EXPECT_EQ(0x0000, Crc(""));
    EXPECT_EQ(0xBB3D, Crc("123456789"));
    EXPECT_EQ(0x30C0, Crc(std::string(1, 'A')));
}

TEST(LzhCodecCrc, AnySplitAndLengthMatchesTheBitwiseDefinition) {
    std::string data = LzhRandomBytes(100, 7);
    for (size_t length = 0; length <= data.size(); length++) {
        std::string s = data.substr(0, length);
        uint16_t whole = Crc(s);
        EXPECT_EQ(BitwiseCrc16(s), whole) << "length " << length;
        size_t half = length / 3;
        EXPECT_EQ(whole, Crc(s.substr(half), Crc(s.substr(0, half)))) << "split at " << half;
    }
}

struct JlhaCase {
    const char* options;   // method and header level for "jlha a"
    LzhMethod method;
};

// Archives made by jlha with every method it writes and every header level
// decode to the original files, also when the reader hands out small pieces.
TEST(LzhCodecDecode, JlhaArchivesDecode) {
    const JlhaCase cases[] = {{"0o5", LzhMethod::Lh5}, {"1o5", LzhMethod::Lh5},
                              {"2o6", LzhMethod::Lh6}, {"0o7", LzhMethod::Lh7},
                              {"2o7", LzhMethod::Lh7}};
    std::string folder = MakeScratchFolder("lzh_codec_jlha");
    struct Sample {
        const char* name;
        std::string data;
    };
    std::vector<Sample> samples = {
        {"text.txt", LzhSampleText(300000, 1)},
        {"random.bin", LzhRandomBytes(70000, 2)},
        {"zeros.bin", std::string(200000, '\0')},
        {"mixed.bin", LzhMixedCorpus(400000, 3)},
        {"one.txt", "x"},
    };
    std::string names;
    for (const Sample& s : samples) {
        ASSERT_TRUE(WriteWholeFile(folder + s.name, s.data)) << s.name;
        names += std::string(" ") + s.name;
    }
    for (const JlhaCase& c : cases) {
        std::string archive = std::string("made_") + c.options + ".lzh";
        std::string command = "cd '" + UnixPath(folder) + "' && jlha a" + c.options + "q " +
                              archive + names + " >/dev/null 2>&1";
        ASSERT_EQ(0, RunUnixCommand(command)) << c.options;
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(folder + archive, &bytes)) << c.options;
        std::vector<LzhTestMember> members;
        ASSERT_TRUE(LzhParseArchive(bytes, &members)) << c.options;
        ASSERT_EQ(samples.size(), members.size()) << c.options;
        for (size_t i = 0; i < members.size(); i++) {
            const LzhTestMember& m = members[i];
            const Sample* sample = nullptr;
            for (const Sample& s : samples)
                if (m.name == s.name) sample = &s;
            ASSERT_NE(nullptr, sample) << c.options << " " << m.name;
            LzhMethod method;
            ASSERT_TRUE(LzhMethodFromName(m.method, &method)) << c.options << " " << m.method;
            // jlha stores what does not shrink.
            if (method != LzhMethod::Lh0) {
                EXPECT_EQ(c.method, method) << c.options << " " << m.name;
            }
            std::string stream = bytes.substr(m.dataOffset, m.compressedSize);
            for (size_t chunk : {size_t(1) << 20, size_t(7)}) {
                std::string out;
                uint16_t crc = 0;
                EXPECT_EQ(LzhResult::Ok,
                          LzhTestDecode(method, stream, m.originalSize, &out, &crc, chunk))
                    << c.options << " " << m.name << " chunk " << chunk;
                EXPECT_TRUE(out == sample->data) << c.options << " " << m.name << " chunk " << chunk;
                EXPECT_EQ(m.crc, crc) << c.options << " " << m.name;
            }
        }
    }
}

// A stream cut short, or a reader that fails, ends with an error and not with
// made-up output.
TEST(LzhCodecDecode, ShortOrFailingInput) {
    std::string folder = MakeScratchFolder("lzh_codec_short");
    std::string text = LzhSampleText(50000, 9);
    ASSERT_TRUE(WriteWholeFile(folder + "t.txt", text));
    ASSERT_EQ(0, RunUnixCommand("cd '" + UnixPath(folder) +
                                "' && jlha a2o5q t.lzh t.txt >/dev/null 2>&1"));
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(folder + "t.lzh", &bytes));
    std::vector<LzhTestMember> members;
    ASSERT_TRUE(LzhParseArchive(bytes, &members));
    ASSERT_EQ(1u, members.size());
    std::string stream = bytes.substr(members[0].dataOffset, members[0].compressedSize);

    // The stream is cut but the size says it is all there: corrupt.
    std::string out;
    uint16_t crc;
    EXPECT_EQ(LzhResult::CorruptData,
              LzhTestDecode(LzhMethod::Lh5, stream.substr(0, stream.size() / 2), text.size(), &out,
                            &crc));
    // The size promises more than the reader gives: a read error.
    LzhTestReader reader = {&stream, 0, 1 << 20};
    LzhTestWriter writer;
    crc = 0;
    EXPECT_EQ(LzhResult::ReadError,
              LzhDecode(LzhMethod::Lh5, {LzhTestRead, &reader}, stream.size() + 100,
                        {LzhTestWrite, &writer}, text.size() + 5000, &crc));
    // A stored member shorter than its original size.
    EXPECT_EQ(LzhResult::CorruptData, LzhTestDecode(LzhMethod::Lh0, "abc", 4, &out, &crc));
}

}  // namespace

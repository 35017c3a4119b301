// Streams of our encoders, wrapped into a plain level-0 archive, must be read by
// the reference tools: lhasa (lha) for every method, 7-Zip and jlha for those
// they know.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archivers/lzh/lzh_codec.h"
#include "tests/archivers/lzh_codec_support.h"
#include "tests/support/test_paths.h"

namespace {

struct Sample {
    std::string name;
    std::string data;
};

std::vector<Sample> InteropSamples() {
    std::string block = LzhRandomBytes(40000, 51);
    return {
        {"empty.bin", ""},
        {"one.txt", "z"},
        {"text.txt", LzhSampleText(400000, 52)},
        {"zeros.bin", std::string(300000, '\0')},
        {"random.bin", LzhRandomBytes(100000, 53)},
        // All literals: one block of 65535 codes, the most its count holds.
        {"full_block.bin", LzhRandomBytes(65535, 57)},
        {"mixed.bin", LzhMixedCorpus(600000, 54)},
        {"far.bin", block + LzhSampleText(30000, 55) + block},
        {"blanks.txt", std::string(200, ' ') + LzhSampleText(3000, 56)},
        // Runs whose streams end right after a match with a position code of
        // no bits: lhasa loses such a match when the stream ends on a byte
        // boundary there.
        {"run300.bin", std::string(300, 'a')},
        {"run1006.bin", std::string(1006, 'a')},
        {"run1007.bin", std::string(1007, 'a')},
    };
}

struct Tool {
    const char* name;
    const char* testCommand;     // %s: the archive; null: the extraction's exit code tells
    const char* extractCommand;  // run inside the destination folder
    bool knowsLh1;
};

std::string Format(const char* pattern, const std::string& archive) {
    std::string s = pattern;
    size_t at = s.find("%s");
    if (at != std::string::npos) s.replace(at, 2, "'" + archive + "'");
    return s;
}

TEST(LzhCodecInterop, ReferenceToolsReadOurStreams) {
    const Tool tools[] = {
        {"lha", "lha tq %s", "lha xq %s", true},
        {"7zz", nullptr, "7zz x -y %s", false},
        {"jlha", nullptr, "jlha xq %s", false},
    };
    const LzhMethod methods[] = {LzhMethod::Lh0, LzhMethod::Lh1, LzhMethod::Lh5, LzhMethod::Lh6,
                                 LzhMethod::Lh7};
    std::vector<Sample> samples = InteropSamples();
    std::string folder = MakeScratchFolder("lzh_codec_interop");
    for (LzhMethod method : methods) {
        std::string archive;
        for (const Sample& s : samples) {
            std::string stream;
            uint16_t crc;
            ASSERT_EQ(LzhResult::Ok, LzhTestEncode(method, s.data, &stream, &crc))
                << LzhMethodName(method) << " " << s.name;
            archive += LzhLevel0Member(method, s.name, stream, static_cast<uint32_t>(s.data.size()),
                                       crc);
        }
        archive.push_back(0);
        std::string name = std::string("ours") + LzhMethodName(method) + ".lzh";
        ASSERT_TRUE(WriteWholeFile(folder + name, archive)) << name;
        std::string unixArchive = UnixPath(folder + name);
        for (const Tool& tool : tools) {
            if (method == LzhMethod::Lh1 && !tool.knowsLh1) continue;
            std::string row = std::string(tool.name) + " " + LzhMethodName(method);
            if (tool.testCommand) {
                EXPECT_EQ(0, RunUnixCommand(Format(tool.testCommand, unixArchive) +
                                            " >/dev/null 2>&1"))
                    << row;
            }
            std::string destination = folder + tool.name + LzhMethodName(method) + "\\";
            std::string make = "mkdir -p '" + UnixPath(destination) + "' && cd '" +
                               UnixPath(destination) + "' && ";
            ASSERT_EQ(0, RunUnixCommand(make + Format(tool.extractCommand, unixArchive) +
                                        " >/dev/null 2>&1"))
                << row;
            for (const Sample& s : samples) {
                std::string got;
                EXPECT_TRUE(ReadWholeFile(destination + s.name, &got)) << row << " " << s.name;
                EXPECT_TRUE(got == s.data) << row << " " << s.name;
            }
        }
    }
}

}  // namespace

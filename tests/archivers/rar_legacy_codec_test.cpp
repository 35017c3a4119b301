// The old RAR decoders against real archives (expected sizes and CRCs checked
// with 7-Zip's console program), and against damaged and hostile input.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "archivers/rar_legacy/rar_legacy_unpack.h"
#include "tests/archivers/rar_legacy_support.h"
#include "tests/support/test_paths.h"

namespace {

using rar_legacy::UnpackResult;

struct UnpackerDeleter {
    void operator()(rar_legacy::Unpacker* u) const { rar_legacy::DestroyUnpacker(u); }
};
typedef std::unique_ptr<rar_legacy::Unpacker, UnpackerDeleter> UnpackerPtr;

std::vector<RarTestMember> LoadMembers(const std::string& archive) {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(RarTestDataPath(archive), &bytes)) << archive;
    return ReadRarTestMembers(bytes);
}

const RarTestMember* FindMember(const std::vector<RarTestMember>& members, const std::string& name) {
    for (const RarTestMember& m : members)
        if (m.name == name) return &m;
    return nullptr;
}

struct FixtureCase {
    const char* archive;
    const char* member;
    unsigned method;
    uint64_t size;
    uint32_t crc;
    const char* what;
};

const FixtureCase kFixtureCases[] = {
    {"test_read_format_rar_compress_normal.rar", "LibarchiveAddingTest.html", 3, 20111, 0x5e05a663, "LZ"},
    {"test_read_format_rar_compress_normal.rar", "testdir\\test.txt", 3, 20, 0xbec8a242, "short LZ"},
    {"test_read_format_rar_unicode.rar", "abcdefghijklmnopqrs\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88.txt", 3, 16,
     0x15b6d005, "literals only"},
    {"test_read_format_rar3_lowdist_reset.rar", "lowdist-reset.bin", 5, 64, 0x6ff838dc,
     "low distance state reset by a new table"},
    {"test_read_format_rar_filter.rar", "bsdcat.exe", 3, 204288, 0x4db10349, "E8 filter"},
    {"test_read_format_rar_multivolume.part0004.rar", "testdir\\LibarchiveAddingTest.html", 5, 20111,
     0x5e05a663, "PPMd"},
    {"test_read_format_rar_ppmd_lzss_conversion.rar", "ppmd_lzss_conversion_test.txt", 5, 241647978,
     0xf72b4477, "PPMd switching to LZ and back, model restarts, 4 MB window wraps"},
};

TEST(RarLegacyCodec, DecodesFixtureMembers) {
    for (const FixtureCase& c : kFixtureCases) {
        SCOPED_TRACE(std::string(c.archive) + " " + c.what);
        std::vector<RarTestMember> members = LoadMembers(c.archive);
        const RarTestMember* m = FindMember(members, c.member);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->version, 29u);
        EXPECT_EQ(m->method, c.method);
        ASSERT_EQ(m->unpacked_size, c.size);
        UnpackerPtr u(rar_legacy::CreateUnpacker(m->version, m->window_size));
        ASSERT_TRUE(u);
        // Small pieces make the bit reader refill in the middle of tables and filters.
        size_t chunk = c.size < 100000 ? 7 : 1 << 16;
        RarTestResult r = RarTestUnpack(u.get(), m->packed, m->unpacked_size, m->solid, chunk);
        EXPECT_EQ(r.result, UnpackResult::ok);
        EXPECT_EQ(r.size, c.size);
        EXPECT_EQ(r.crc, c.crc);
    }
}

// Streams written for these tests (see data/rar/README.md), each member
// confirmed by 7-Zip.
struct HandMadeCase {
    const char* archive;
    const char* member;
    unsigned version;
    uint64_t size;
    uint32_t crc;
};

const HandMadeCase kHandMadeCases[] = {
    {"rar20_handmade.rar", "match_and_last.txt", 20, 68, 0x04734e9e},
    {"rar20_handmade.rar", "old_distance.txt", 20, 53, 0x1f0c04d5},
    {"rar20_handmade.rar", "short_match.txt", 20, 30, 0x3e74a41d},
    {"rar20_handmade.rar", "far_match.txt", 20, 46, 0x777311e0},
    {"rar20_handmade.rar", "audio_one_channel.bin", 20, 111, 0x3691e47d},
    {"rar20_handmade.rar", "audio_two_channels.bin", 20, 111, 0x4bc6887d},
    {"rar20_handmade.rar", "audio_then_lz_kept_table.bin", 20, 27, 0x82bbe865},
    {"random_lz20.rar", "r.bin", 20, 150063, 0xb8396c29},
    {"rar15_handmade.rar", "all_kinds.txt", 15, 109, 0x499feb5d},
    {"rar15_handmade.rar", "mixed_text.txt", 15, 2809, 0xb62da869},
    // A delta block across the end of the window, then an E8/E9 block after it.
    {"window29.rar", "window.bin", 29, 4194480, 0x40db9d84},
    // Two filters on one block, the second working on the first one's output.
    {"chain29.rar", "chain.bin", 29, 74, 0x9ecbbbe1},
    // Random matches of every kind, distances up to the whole window.
    {"random_lz29.rar", "r.bin", 29, 600015, 0x9373d3e7},
};

TEST(RarLegacyCodec, DecodesHandMadeOldMethods) {
    for (const HandMadeCase& c : kHandMadeCases) {
        SCOPED_TRACE(std::string(c.archive) + " " + c.member);
        std::vector<RarTestMember> members = LoadMembers(c.archive);
        const RarTestMember* m = FindMember(members, c.member);
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(m->version, c.version);
        UnpackerPtr u(rar_legacy::CreateUnpacker(m->version, m->window_size));
        ASSERT_TRUE(u);
        for (size_t chunk : {size_t(1), size_t(1) << 16}) {
            RarTestResult r = RarTestUnpack(u.get(), m->packed, m->unpacked_size, false, chunk);
            EXPECT_EQ(r.result, UnpackResult::ok) << chunk;
            EXPECT_EQ(r.size, c.size) << chunk;
            EXPECT_EQ(r.crc, c.crc) << chunk;
        }
    }
}

// The second member of a solid archive goes on with the first one's window and
// tables: RAR 2.0 switches tables after the first member's last byte, RAR 2.9
// keeps them through the end-of-file marker.
TEST(RarLegacyCodec, SolidMembersContinue) {
    const char* kArchives[] = {"solid20.rar", "solid29.rar"};
    for (const char* archive : kArchives) {
        SCOPED_TRACE(archive);
        std::vector<RarTestMember> members = LoadMembers(archive);
        ASSERT_EQ(members.size(), 2u);
        ASSERT_TRUE(members[1].solid);
        UnpackerPtr u(rar_legacy::CreateUnpacker(members[0].version, members[0].window_size));
        for (const RarTestMember& m : members) {
            RarTestResult r = RarTestUnpack(u.get(), m.packed, m.unpacked_size, m.solid);
            EXPECT_EQ(r.result, UnpackResult::ok) << m.name;
            EXPECT_EQ(r.crc, m.crc) << m.name;
        }
        // Alone, the second member has neither tables nor the bytes it refers to.
        UnpackerPtr fresh(rar_legacy::CreateUnpacker(members[1].version, members[1].window_size));
        RarTestResult alone = RarTestUnpack(fresh.get(), members[1].packed, members[1].unpacked_size, false);
        EXPECT_TRUE(alone.result != UnpackResult::ok || alone.crc != members[1].crc);
    }
}

TEST(RarLegacyCodec, NonStandardFilterIsUnsupported) {
    std::vector<RarTestMember> members = LoadMembers("custom_filter29.rar");
    ASSERT_EQ(members.size(), 1u);
    UnpackerPtr u(rar_legacy::CreateUnpacker(29, members[0].window_size));
    RarTestResult r = RarTestUnpack(u.get(), members[0].packed, members[0].unpacked_size, false);
    EXPECT_EQ(r.result, UnpackResult::unsupported);
    EXPECT_LT(r.size, members[0].unpacked_size);
}

TEST(RarLegacyCodec, OneUnpackerServesMembersOneAfterAnother) {
    // Non-solid members decoded in turn by the same unpacker start afresh.
    std::vector<RarTestMember> members = LoadMembers("test_read_format_rar_compress_normal.rar");
    ASSERT_GE(members.size(), 3u);
    UnpackerPtr u(rar_legacy::CreateUnpacker(29, 0x100000));
    ASSERT_TRUE(u);
    for (const RarTestMember& m : members) {
        SCOPED_TRACE(m.name);
        if (m.method == 0) continue;
        RarTestResult r = RarTestUnpack(u.get(), m.packed, m.unpacked_size, false);
        EXPECT_EQ(r.result, UnpackResult::ok);
        EXPECT_EQ(r.crc, m.crc);
    }
}

TEST(RarLegacyCodec, RefusesUnknownVersionsAndHugeWindows) {
    const unsigned kBad[] = {0, 10, 13, 14, 21, 30, 50};
    for (unsigned v : kBad) EXPECT_EQ(rar_legacy::CreateUnpacker(v, 0x10000), nullptr) << v;
    EXPECT_EQ(rar_legacy::CreateUnpacker(29, 0x800000), nullptr);
    const unsigned kGood[] = {15, 20, 26, 29, 36};
    for (unsigned v : kGood) {
        UnpackerPtr u(rar_legacy::CreateUnpacker(v, 0x400000));
        EXPECT_TRUE(u) << v;
    }
}

TEST(RarLegacyCodec, SinkRefusalStops) {
    std::vector<RarTestMember> members = LoadMembers("test_read_format_rar_filter.rar");
    const RarTestMember* m = FindMember(members, "bsdcat.exe");
    ASSERT_NE(m, nullptr);
    UnpackerPtr u(rar_legacy::CreateUnpacker(29, m->window_size));
    RarTestSource source = {&m->packed, 0, 1 << 16};
    RarTestSink sink = {0, 0, 1000, nullptr};
    UnpackResult r = rar_legacy::Unpack(u.get(), rar_legacy::ByteSource{&source, RarTestRead},
                                        rar_legacy::ByteSink{&sink, RarTestWrite}, m->unpacked_size, false);
    EXPECT_EQ(r, UnpackResult::stopped);
}

// Cutting the packed data anywhere gives damaged (never ok with short output,
// never more than the member's size).
TEST(RarLegacyCodec, TruncatedDataIsDamaged) {
    const char* kArchives[] = {"test_read_format_rar_compress_normal.rar", "test_read_format_rar_filter.rar",
                               "test_read_format_rar_multivolume.part0004.rar"};
    for (const char* archive : kArchives) {
        std::vector<RarTestMember> members = LoadMembers(archive);
        ASSERT_FALSE(members.empty());
        const RarTestMember& m = members.back();
        UnpackerPtr u(rar_legacy::CreateUnpacker(m.version, m.window_size));
        const size_t kCuts[] = {0, 1, 2, 5, m.packed.size() / 3, m.packed.size() / 2, m.packed.size() - 40};
        for (size_t cut : kCuts) {
            SCOPED_TRACE(std::string(archive) + " cut at " + std::to_string(cut));
            RarTestResult r = RarTestUnpack(u.get(), m.packed.substr(0, cut), m.unpacked_size, false);
            EXPECT_EQ(r.result, UnpackResult::damaged);
            EXPECT_LE(r.size, m.unpacked_size);
        }
    }
}

// Damaged bytes anywhere in the stream: any result but a crash, a hang or more
// output than the member's size. Every method decodes the same garbage.
TEST(RarLegacyCodec, CorruptedDataNeverOverruns) {
    std::vector<RarTestMember> members = LoadMembers("test_read_format_rar_compress_normal.rar");
    std::vector<RarTestMember> ppmd = LoadMembers("test_read_format_rar_multivolume.part0004.rar");
    std::vector<RarTestMember> filter = LoadMembers("test_read_format_rar_filter.rar");
    std::vector<std::string> streams = {members[0].packed, ppmd.back().packed, filter[0].packed.substr(0, 20000)};
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    const unsigned kVersions[] = {15, 20, 29};
    for (unsigned version : kVersions) {
        UnpackerPtr u(rar_legacy::CreateUnpacker(version, 0x400000));
        for (size_t s = 0; s < streams.size(); s++) {
            for (int round = 0; round < 12; round++) {
                std::string bad = streams[s];
                for (int k = 0; k < 1 + round % 4; k++) bad[next() % bad.size()] ^= char(1 + next() % 255);
                SCOPED_TRACE("version " + std::to_string(version) + " stream " + std::to_string(s) + " round " +
                             std::to_string(round));
                RarTestResult r = RarTestUnpack(u.get(), bad, 300000, round % 3 == 2);
                EXPECT_LE(r.size, 300000u);
            }
        }
    }
}

// Archives that once made a reader misbehave.
TEST(RarLegacyCodec, HostileFixturesEndCleanly) {
    std::vector<RarTestMember> members = LoadMembers("test_read_format_rar_unbound_staticdata.rar");
    ASSERT_EQ(members.size(), 1u);
    const RarTestMember& m = members[0];
    UnpackerPtr u(rar_legacy::CreateUnpacker(m.version, m.window_size));
    RarTestResult r = RarTestUnpack(u.get(), m.packed, m.unpacked_size, false);
    // 7-Zip reports a data error: the output does not match the CRC.
    EXPECT_TRUE(r.result != UnpackResult::ok || r.crc != m.crc);
    EXPECT_LE(r.size, m.unpacked_size);
}

}  // namespace

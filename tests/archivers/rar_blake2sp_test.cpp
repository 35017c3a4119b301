// BLAKE2sp as RAR 5 stores it: the tree of eight BLAKE2s leaves and a root.
// The compression is checked against libgcrypt's BLAKE2s-256, the tree against
// published BLAKE2sp values (the empty input) and values of Python's hashlib
// tree parameters, fed in one piece and in uneven pieces.
#include <gtest/gtest.h>
#include <gcrypt.h>

#include <cstdio>
#include <string>
#include <vector>

#include "archivers/crypto/crypto_init.h"
#include "archivers/rar/rar_blake2sp.h"

namespace {

std::string Hex(const uint8_t* digest) {
    std::string text;
    char two[3];
    for (int i = 0; i < 32; ++i) {
        snprintf(two, sizeof two, "%02x", digest[i]);
        text += two;
    }
    return text;
}

std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i % 251);
    return data;
}

TEST(RarBlake2sp, CompressionMatchesLibgcrypt) {
    ASSERT_TRUE(ArchiverCryptoReady());
    for (size_t size : {0u, 1u, 63u, 64u, 65u, 1000u}) {
        std::vector<uint8_t> data = Pattern(size);
        uint8_t ours[32], theirs[32];
        rar::Blake2s256(data.data(), data.size(), ours);
        gcry_md_hash_buffer(GCRY_MD_BLAKE2S_256, theirs, data.data(), data.size());
        EXPECT_EQ(Hex(ours), Hex(theirs)) << size;
    }
}

TEST(RarBlake2sp, TreeValues) {
    struct Case {
        size_t size;
        const char* digest;
    } cases[] = {
        {0, "dd0e891776933f43c7d032b08a917e25741f8aa9a12c12e1cac8801500f2ca4f"},
        {1, "a6b9eecc25227ad788c99d3f236debc8da408849e9a5178978727a81457f7239"},
        {64, "52603b6cbfad4966cb044cb267568385cf35f21e6c45cf30aed19832cb51e9f5"},
        {65, "fff24d3cc729d395daf978b0157306cb495797e6c8dca1731d2f6f81b849baae"},
        {511, "8e1e8ee1ffa0a01028fff3bff0ae9df2565a82e55a04e9541bb78b9c4778336f"},
        {512, "8d9e357863298dd8364b7caf4234317f8a49f180d788b7abffb521925f1e1ff1"},
        {513, "8a4bc3330497e681f15daf24fc496044a1c32bf0a837a210399e1ae4af7e92be"},
        {4099, "646fed2f5fbb8165c3f08f2a27eb8a2a40752fabdb11b26ef9738a6db16025cb"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data = Pattern(c.size);
        for (size_t piece : {c.size ? c.size : 1, static_cast<size_t>(7), static_cast<size_t>(100)}) {
            rar::Blake2spState state;
            rar::Blake2spInit(&state);
            for (size_t at = 0; at < data.size(); at += piece)
                rar::Blake2spUpdate(&state, data.data() + at, std::min(piece, data.size() - at));
            uint8_t digest[32];
            rar::Blake2spFinal(&state, digest);
            EXPECT_EQ(Hex(digest), c.digest) << c.size << " in pieces of " << piece;
        }
    }
}

}  // namespace

#include "archivers/rar/rar_crypto.h"

#include <gcrypt.h>

#include <cstring>
#include <vector>

#include "archivers/crypto/crypto_init.h"
#include "archivers/rar/rar_bytes.h"

namespace rar {

void RarWipe(void* data, size_t size) {
    volatile uint8_t* p = static_cast<volatile uint8_t*>(data);
    while (size--) *p++ = 0;
}

bool RarCryptoAvailable() { return ArchiverCryptoReady(); }

bool RarDeriveKey3(const std::u16string& password, const uint8_t* salt, RarDerivedKey* out) {
    if (!RarCryptoAvailable()) return false;
    constexpr uint32_t Rounds = 0x40000;
    constexpr uint32_t Step = Rounds / 16;
    std::vector<uint8_t> seed;
    for (char16_t c : password) {
        seed.push_back(static_cast<uint8_t>(c));
        seed.push_back(static_cast<uint8_t>(c >> 8));
    }
    if (salt) seed.insert(seed.end(), salt, salt + 8);
    // The rounds between two IV samples are hashed as one long write, which is
    // the same SHA-1 input as one write per round, only faster.
    const size_t roundSize = seed.size() + 3;
    std::vector<uint8_t> batch(roundSize * Step);
    gcry_md_hd_t sha = nullptr;
    if (gcry_md_open(&sha, GCRY_MD_SHA1, 0) != 0) return false;
    bool ok = true;
    for (uint32_t block = 0; block < 16 && ok; ++block) {
        // The IV byte of this block is taken after the first round of it.
        for (uint32_t i = 0; i < Step; ++i) {
            uint32_t round = block * Step + i;
            uint8_t* p = &batch[i * roundSize];
            memcpy(p, seed.data(), seed.size());
            p[seed.size()] = static_cast<uint8_t>(round);
            p[seed.size() + 1] = static_cast<uint8_t>(round >> 8);
            p[seed.size() + 2] = static_cast<uint8_t>(round >> 16);
        }
        gcry_md_write(sha, batch.data(), roundSize);
        gcry_md_hd_t copy = nullptr;
        if (gcry_md_copy(&copy, sha) != 0) {
            ok = false;
            break;
        }
        const uint8_t* digest = gcry_md_read(copy, GCRY_MD_SHA1);
        out->iv[block] = digest[19];
        gcry_md_close(copy);
        gcry_md_write(sha, batch.data() + roundSize, roundSize * (Step - 1));
    }
    if (ok) {
        const uint8_t* digest = gcry_md_read(sha, GCRY_MD_SHA1);
        // The key is the first four 32-bit words of the digest, each stored
        // little-endian although SHA-1 produces them big-endian.
        for (int w = 0; w < 4; ++w)
            for (int b = 0; b < 4; ++b) out->key[w * 4 + b] = digest[w * 4 + 3 - b];
        out->keySize = 16;
    }
    gcry_md_close(sha);
    RarWipe(batch.data(), batch.size());
    RarWipe(seed.data(), seed.size());
    return ok;
}

bool RarDeriveKey5(const std::string& password, const uint8_t salt[16], unsigned kdfCount, RarDerivedKey* out) {
    if (!RarCryptoAvailable() || kdfCount > MaxKdfCount) return false;
    unsigned long rounds = 1ul << kdfCount;
    uint8_t value[32];
    if (gcry_kdf_derive(password.data(), password.size(), GCRY_KDF_PBKDF2, GCRY_MD_SHA256, salt, 16, rounds, 32,
                        out->key) != 0)
        return false;
    out->keySize = 32;
    if (gcry_kdf_derive(password.data(), password.size(), GCRY_KDF_PBKDF2, GCRY_MD_SHA256, salt, 16, rounds + 16, 32,
                        out->hashKey) != 0)
        return false;
    if (gcry_kdf_derive(password.data(), password.size(), GCRY_KDF_PBKDF2, GCRY_MD_SHA256, salt, 16, rounds + 32, 32,
                        value) != 0)
        return false;
    memset(out->check, 0, sizeof out->check);
    for (int i = 0; i < 32; ++i) out->check[i % 8] ^= value[i];
    RarWipe(value, sizeof value);
    return true;
}

bool RarCheckValueSound(const uint8_t stored[12]) {
    if (!RarCryptoAvailable()) return false;
    uint8_t digest[32];
    gcry_md_hash_buffer(GCRY_MD_SHA256, digest, stored, 8);
    return memcmp(digest, stored + 8, 4) == 0;
}

bool RarStartDecrypt(RarDecryptor* decryptor, const uint8_t* key, size_t keySize, const uint8_t iv[16]) {
    decryptor->handle = nullptr;
    if (!RarCryptoAvailable()) return false;
    gcry_cipher_hd_t handle = nullptr;
    int algorithm = keySize == 32 ? GCRY_CIPHER_AES256 : GCRY_CIPHER_AES128;
    if (gcry_cipher_open(&handle, algorithm, GCRY_CIPHER_MODE_CBC, 0) != 0) return false;
    if (gcry_cipher_setkey(handle, key, keySize) != 0 || gcry_cipher_setiv(handle, iv, 16) != 0) {
        gcry_cipher_close(handle);
        return false;
    }
    decryptor->handle = handle;
    return true;
}

bool RarDecrypt(RarDecryptor* decryptor, uint8_t* data, size_t size) {
    if (!decryptor->handle || size % 16) return false;
    if (size == 0) return true;
    return gcry_cipher_decrypt(static_cast<gcry_cipher_hd_t>(decryptor->handle), data, size, nullptr, 0) == 0;
}

void RarEndDecrypt(RarDecryptor* decryptor) {
    if (decryptor->handle) gcry_cipher_close(static_cast<gcry_cipher_hd_t>(decryptor->handle));
    decryptor->handle = nullptr;
}

namespace {

bool HmacSha256(const uint8_t key[32], const uint8_t* data, size_t size, uint8_t out[32]) {
    gcry_md_hd_t h = nullptr;
    if (gcry_md_open(&h, GCRY_MD_SHA256, GCRY_MD_FLAG_HMAC) != 0) return false;
    bool ok = gcry_md_setkey(h, key, 32) == 0;
    if (ok) {
        gcry_md_write(h, data, size);
        memcpy(out, gcry_md_read(h, GCRY_MD_SHA256), 32);
    }
    gcry_md_close(h);
    return ok;
}

}  // namespace

uint32_t RarKeyedCrc(const uint8_t hashKey[32], uint32_t crc) {
    uint8_t raw[4];
    PutLe32(raw, crc);
    uint8_t digest[32];
    if (!RarCryptoAvailable() || !HmacSha256(hashKey, raw, 4, digest)) return ~crc;
    uint32_t folded = 0;
    for (int i = 0; i < 32; ++i) folded ^= static_cast<uint32_t>(digest[i]) << ((i & 3) * 8);
    return folded;
}

void RarKeyedHash(const uint8_t hashKey[32], const uint8_t hash[32], uint8_t out[32]) {
    if (!RarCryptoAvailable() || !HmacSha256(hashKey, hash, 32, out)) {
        for (int i = 0; i < 32; ++i) out[i] = static_cast<uint8_t>(~hash[i]);
    }
}

}  // namespace rar

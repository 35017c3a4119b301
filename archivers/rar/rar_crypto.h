#pragma once
// The ciphers and key derivations of RAR, all computed by libgcrypt:
//   RAR 3 (used by 2.9 to 4.x): AES-128-CBC; key and IV from 2^18 rounds of
//     SHA-1 over the UTF-16LE password, the 8-byte salt and a round counter.
//   RAR 5: AES-256-CBC; key from PBKDF2-HMAC-SHA256 over the UTF-8 password
//     and a 16-byte salt; the same chain continued 16 and 32 rounds further
//     gives the key for keyed checksums and the password check value.
#include <cstddef>
#include <cstdint>
#include <string>

namespace rar {

// The most PBKDF2 rounds accepted (2^24, as RAR itself allows).
constexpr unsigned MaxKdfCount = 24;

struct RarDerivedKey {
    uint8_t key[32] = {};
    size_t keySize = 0;
    uint8_t iv[16] = {};         // RAR 3 only.
    uint8_t hashKey[32] = {};    // RAR 5 only.
    uint8_t check[8] = {};       // RAR 5 only: folded check value.
};

void RarWipe(void* data, size_t size);

bool RarCryptoAvailable();
// salt may be null (RAR 3 members without a salt).
bool RarDeriveKey3(const std::u16string& password, const uint8_t* salt, RarDerivedKey* out);
bool RarDeriveKey5(const std::string& password, const uint8_t salt[16], unsigned kdfCount, RarDerivedKey* out);
// RAR 5 stores 8 check bytes and 4 bytes of their SHA-256: true when these agree
// (so a mismatch with the derived value means a wrong password, not damage).
bool RarCheckValueSound(const uint8_t stored[12]);

// AES in CBC mode, decrypting in place; sizes are multiples of 16.
struct RarDecryptor {
    void* handle = nullptr;
};
bool RarStartDecrypt(RarDecryptor* decryptor, const uint8_t* key, size_t keySize, const uint8_t iv[16]);
bool RarDecrypt(RarDecryptor* decryptor, uint8_t* data, size_t size);
void RarEndDecrypt(RarDecryptor* decryptor);

// RAR 5 keyed checksums: the CRC-32 and BLAKE2sp value as the archive stores
// them when the encryption record asks for it.
uint32_t RarKeyedCrc(const uint8_t hashKey[32], uint32_t crc);
void RarKeyedHash(const uint8_t hashKey[32], const uint8_t hash[32], uint8_t out[32]);

}  // namespace rar

#include "archivers/zip/zip_aes.h"

#include <gcrypt.h>

#include <cstring>
#include <new>

#include "archivers/crypto/crypto_init.h"

namespace {

constexpr unsigned KeyRounds = 1000;
constexpr size_t BlockSize = 16;
constexpr size_t MaxKeySize = 32;
// Counter blocks enciphered per libgcrypt call: large batches keep the
// per-call cost low (AES-NI does the rest).
constexpr size_t KeystreamBlocks = 4096;

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void Wipe(void* data, size_t length) {
    volatile uint8_t* bytes = static_cast<volatile uint8_t*>(data);
    for (size_t i = 0; i < length; ++i) bytes[i] = 0;
}

int CipherOf(const ZipAesRecord& record) {
    switch (record.strength) {
    case 1: return GCRY_CIPHER_AES128;
    case 2: return GCRY_CIPHER_AES192;
    default: return GCRY_CIPHER_AES256;
    }
}

// Encryption key, authentication key and verifier, in that order, from one
// PBKDF2 output.
bool DeriveKeys(const ZipAesRecord& record, const char* password, size_t passwordLength, const uint8_t* salt,
                uint8_t* keys) {
    if (!ArchiverCryptoReady()) return false;
    size_t keySize = ZipAesKeySize(record);
    return gcry_kdf_derive(password, passwordLength, GCRY_KDF_PBKDF2, GCRY_MD_SHA1, salt, ZipAesSaltSize(record),
                           KeyRounds, 2 * keySize + AesVerifierSize, keys) == 0;
}

}  // namespace

struct ZipAesStream {
    gcry_cipher_hd_t cipher = nullptr;
    gcry_mac_hd_t mac = nullptr;
    uint64_t counter = 0;  // Number of the last block enciphered (WinZip counts from 1).
    uint8_t keystream[KeystreamBlocks * BlockSize];
    size_t keystreamUsed = sizeof keystream;  // All used: the next byte needs new blocks.
};

bool FindZipAesRecord(const uint8_t* extra, size_t length, ZipAesRecord* record) {
    size_t p = 0;
    while (p + 4 <= length) {
        uint16_t tag = Get16(extra + p), size = Get16(extra + p + 2);
        if (size > length - p - 4) return false;
        if (tag == AesExtraTag) {
            const uint8_t* field = extra + p + 4;
            if (size < 7) return false;
            ZipAesRecord found;
            found.version = Get16(field);
            found.strength = field[4];
            found.method = Get16(field + 5);
            if ((found.version != 1 && found.version != 2) || field[2] != 'A' || field[3] != 'E' ||
                found.strength < 1 || found.strength > 3)
                return false;
            *record = found;
            return true;
        }
        p += 4 + size;
    }
    return false;
}

size_t ZipAesSaltSize(const ZipAesRecord& record) { return 4 + 4 * static_cast<size_t>(record.strength); }
size_t ZipAesKeySize(const ZipAesRecord& record) { return 8 + 8 * static_cast<size_t>(record.strength); }
size_t ZipAesOverhead(const ZipAesRecord& record) {
    return ZipAesSaltSize(record) + AesVerifierSize + AesAuthenticationSize;
}

bool ZipAesPasswordMatches(const ZipAesRecord& record, const char* password, size_t passwordLength,
                           const uint8_t* saltAndVerifier) {
    uint8_t keys[2 * MaxKeySize + AesVerifierSize];
    bool matches = DeriveKeys(record, password, passwordLength, saltAndVerifier, keys) &&
                   memcmp(keys + 2 * ZipAesKeySize(record), saltAndVerifier + ZipAesSaltSize(record),
                          AesVerifierSize) == 0;
    Wipe(keys, sizeof keys);
    return matches;
}

ZipAesOpen ZipAesBegin(const ZipAesRecord& record, const char* password, size_t passwordLength,
                       const uint8_t* saltAndVerifier, ZipAesStream** stream) {
    *stream = nullptr;
    if (!ArchiverCryptoReady()) return ZipAesOpen::CryptoMissing;
    uint8_t keys[2 * MaxKeySize + AesVerifierSize];
    size_t keySize = ZipAesKeySize(record);
    if (!DeriveKeys(record, password, passwordLength, saltAndVerifier, keys)) {
        Wipe(keys, sizeof keys);
        return ZipAesOpen::CryptoMissing;
    }
    if (memcmp(keys + 2 * keySize, saltAndVerifier + ZipAesSaltSize(record), AesVerifierSize) != 0) {
        Wipe(keys, sizeof keys);
        return ZipAesOpen::WrongPassword;
    }
    ZipAesStream* opened = new (std::nothrow) ZipAesStream;
    bool ok = opened != nullptr &&
              gcry_cipher_open(&opened->cipher, CipherOf(record), GCRY_CIPHER_MODE_ECB, 0) == 0 &&
              gcry_cipher_setkey(opened->cipher, keys, keySize) == 0 &&
              gcry_mac_open(&opened->mac, GCRY_MAC_HMAC_SHA1, 0, nullptr) == 0 &&
              gcry_mac_setkey(opened->mac, keys + keySize, keySize) == 0;
    Wipe(keys, sizeof keys);
    if (!ok) {
        ZipAesClose(opened);
        return ZipAesOpen::CryptoMissing;
    }
    *stream = opened;
    return ZipAesOpen::Ok;
}

bool ZipAesDecrypt(ZipAesStream* stream, uint8_t* data, size_t length) {
    // The code authenticates the encrypted bytes, so they go to the HMAC first.
    if (gcry_mac_write(stream->mac, data, length) != 0) return false;
    while (length > 0) {
        if (stream->keystreamUsed == sizeof stream->keystream) {
            // WinZip's counter mode: block n (from 1) is the little-endian
            // number n enciphered, in a 16-byte block otherwise zero.
            memset(stream->keystream, 0, sizeof stream->keystream);
            for (size_t block = 0; block < KeystreamBlocks; ++block) {
                uint64_t n = ++stream->counter;
                for (size_t i = 0; i < 8; ++i) stream->keystream[block * BlockSize + i] = static_cast<uint8_t>(n >> (8 * i));
            }
            if (gcry_cipher_encrypt(stream->cipher, stream->keystream, sizeof stream->keystream, nullptr, 0) != 0)
                return false;
            stream->keystreamUsed = 0;
        }
        size_t step = sizeof stream->keystream - stream->keystreamUsed;
        if (step > length) step = length;
        const uint8_t* key = stream->keystream + stream->keystreamUsed;
        size_t i = 0;
        for (; i + 8 <= step; i += 8) {
            uint64_t a, b;
            memcpy(&a, data + i, 8);
            memcpy(&b, key + i, 8);
            a ^= b;
            memcpy(data + i, &a, 8);
        }
        for (; i < step; ++i) data[i] ^= key[i];
        stream->keystreamUsed += step;
        data += step;
        length -= step;
    }
    return true;
}

bool ZipAesAuthentic(ZipAesStream* stream, const uint8_t* code) {
    uint8_t full[20];
    size_t length = sizeof full;
    if (gcry_mac_read(stream->mac, full, &length) != 0 || length < AesAuthenticationSize) return false;
    uint8_t difference = 0;
    for (size_t i = 0; i < AesAuthenticationSize; ++i) difference |= static_cast<uint8_t>(full[i] ^ code[i]);
    return difference == 0;
}

void ZipAesClose(ZipAesStream* stream) {
    if (!stream) return;
    if (stream->cipher) gcry_cipher_close(stream->cipher);
    if (stream->mac) gcry_mac_close(stream->mac);
    Wipe(stream->keystream, sizeof stream->keystream);
    delete stream;
}

#pragma once
#include <cstddef>
#include <cstdint>

// Traditional PKWARE encryption (the "ZipCrypto" stream cipher). It is weak by
// today's standards, but it is the one encryption that every unzip reads, which
// is why Zip32j.dll writes it.
struct ZipCryptoKeys {
    uint32_t key0;
    uint32_t key1;
    uint32_t key2;
};

// Keys initialised from the password bytes (the ANSI text exactly as typed).
void ZipCryptoInit(ZipCryptoKeys* keys, const char* password, size_t length);
void ZipCryptoEncrypt(ZipCryptoKeys* keys, uint8_t* data, size_t length);
void ZipCryptoDecrypt(ZipCryptoKeys* keys, uint8_t* data, size_t length);

// Every encrypted member starts with a 12-byte header; its last byte, once
// decrypted, must equal the check byte (the high byte of the CRC, or of the DOS
// time when the member has a data descriptor). A mismatch means a wrong password
// (with a 1 in 256 chance of a false match, which the CRC check then catches).
constexpr size_t ZipCryptoHeaderSize = 12;

// Overwrites a password buffer so that it does not linger in memory.
void WipeSecret(void* data, size_t length);

#pragma once
// WinZip AES encryption (ZIP method 99): AES-128, -192 or -256 in counter mode,
// keys from PBKDF2-HMAC-SHA1 (1000 rounds) over the password and a salt, a
// 2-byte password verifier, and a 10-byte HMAC-SHA1 code over the encrypted
// data. The member's real compression method sits in the AES extra record.
// The cryptography is libgcrypt's; no Windows headers here.
#include <cstddef>
#include <cstdint>

constexpr uint16_t MethodAes = 99;
constexpr uint16_t AesExtraTag = 0x9901;
constexpr size_t AesVerifierSize = 2;
constexpr size_t AesAuthenticationSize = 10;

// The AES extra record (tag 0x9901, 7 bytes of data).
struct ZipAesRecord {
    uint16_t version = 0;  // 1 = AE-1 (the CRC is kept), 2 = AE-2 (the CRC is 0 and not checked).
    uint8_t strength = 0;  // 1, 2, 3 = AES-128, -192, -256.
    uint16_t method = 0;   // The compression method of the data inside.
};

// Looks for the AES record among the extra fields. False when there is none
// or it is malformed (unknown version, vendor or strength).
bool FindZipAesRecord(const uint8_t* extra, size_t length, ZipAesRecord* record);

// Salt bytes before the verifier: 8, 12 or 16; key bytes: 16, 24 or 32.
size_t ZipAesSaltSize(const ZipAesRecord& record);
size_t ZipAesKeySize(const ZipAesRecord& record);
// Bytes the encryption adds to the data: salt, verifier, authentication code.
size_t ZipAesOverhead(const ZipAesRecord& record);

// Decryption of one member. Open derives the keys and compares the verifier;
// Decrypt feeds the encrypted bytes to the HMAC and deciphers them in place,
// in any chunk sizes; Authentic compares the stored code with the HMAC.
struct ZipAesStream;

enum class ZipAesOpen {
    Ok,
    WrongPassword,   // The verifier does not match.
    CryptoMissing,   // libgcrypt could not be started.
};

// `salt` holds ZipAesSaltSize bytes followed by the 2 verifier bytes. On Ok,
// *stream must be closed with ZipAesClose.
ZipAesOpen ZipAesBegin(const ZipAesRecord& record, const char* password, size_t passwordLength,
                       const uint8_t* saltAndVerifier, ZipAesStream** stream);
// Only compares the verifier (for choosing among passwords).
bool ZipAesPasswordMatches(const ZipAesRecord& record, const char* password, size_t passwordLength,
                           const uint8_t* saltAndVerifier);
bool ZipAesDecrypt(ZipAesStream* stream, uint8_t* data, size_t length);
bool ZipAesAuthentic(ZipAesStream* stream, const uint8_t* code);
void ZipAesClose(ZipAesStream* stream);


#include "archivers/zip/zip_crypto.h"

#include <zlib.h>

namespace {

// The cipher's CRC step is the plain CRC-32 table update of one byte.
uint32_t CrcUpdateByte(uint32_t crc, uint8_t byte) {
    static const z_crc_t* table = get_crc_table();
    return table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
}

void UpdateKeys(ZipCryptoKeys* keys, uint8_t plain) {
    keys->key0 = CrcUpdateByte(keys->key0, plain);
    keys->key1 = (keys->key1 + (keys->key0 & 0xFF)) * 134775813u + 1;
    keys->key2 = CrcUpdateByte(keys->key2, static_cast<uint8_t>(keys->key1 >> 24));
}

uint8_t StreamByte(const ZipCryptoKeys* keys) {
    // Unsigned arithmetic: the product of two 16-bit values passes INT_MAX.
    uint32_t temp = static_cast<uint16_t>(keys->key2 | 2);
    return static_cast<uint8_t>((temp * (temp ^ 1u)) >> 8);
}

}  // namespace

void ZipCryptoInit(ZipCryptoKeys* keys, const char* password, size_t length) {
    keys->key0 = 0x12345678u;
    keys->key1 = 0x23456789u;
    keys->key2 = 0x34567890u;
    for (size_t i = 0; i < length; ++i) UpdateKeys(keys, static_cast<uint8_t>(password[i]));
}

void ZipCryptoEncrypt(ZipCryptoKeys* keys, uint8_t* data, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        uint8_t plain = data[i];
        data[i] = plain ^ StreamByte(keys);
        UpdateKeys(keys, plain);
    }
}

void ZipCryptoDecrypt(ZipCryptoKeys* keys, uint8_t* data, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        uint8_t plain = data[i] ^ StreamByte(keys);
        data[i] = plain;
        UpdateKeys(keys, plain);
    }
}

void WipeSecret(void* data, size_t length) {
    volatile uint8_t* bytes = static_cast<volatile uint8_t*>(data);
    for (size_t i = 0; i < length; ++i) bytes[i] = 0;
}

// libFuzzer entry point for the WinZip AES record and decryption: the input
// is a selector byte, the length of an extra-field block, the block, and a
// member's encrypted bytes (salt, verifier, data, authentication code). Key
// derivation (1000 rounds of PBKDF2) is slow, so the full decryption runs for
// only when the selector's low six bits are 0; the record parser runs for
// every input.
#include <cstddef>
#include <cstdint>

#include "archivers/zip/zip_aes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    bool decrypt = (data[0] & 63) == 0;
    size_t extraLength = data[1];
    if (extraLength > size - 2) extraLength = size - 2;
    const uint8_t* extra = data + 2;
    const uint8_t* body = extra + extraLength;
    size_t bodyLength = size - 2 - extraLength;
    ZipAesRecord record;
    if (!FindZipAesRecord(extra, extraLength, &record)) return 0;
    if (ZipAesSaltSize(record) > 16 || ZipAesKeySize(record) > 32) __builtin_trap();
    if (!decrypt || bodyLength < ZipAesOverhead(record)) return 0;
    static const char password[] = "fuzz";
    ZipAesStream* stream = nullptr;
    if (ZipAesBegin(record, password, sizeof password - 1, body, &stream) != ZipAesOpen::Ok) return 0;
    size_t header = ZipAesSaltSize(record) + AesVerifierSize;
    size_t payload = bodyLength - ZipAesOverhead(record);
    uint8_t buffer[4096];
    for (size_t done = 0; done < payload;) {
        size_t step = payload - done < 777 ? payload - done : 777;
        if (step > sizeof buffer) step = sizeof buffer;
        for (size_t i = 0; i < step; ++i) buffer[i] = body[header + done + i];
        ZipAesDecrypt(stream, buffer, step);
        done += step;
    }
    ZipAesAuthentic(stream, body + header + payload);
    ZipAesClose(stream);
    return 0;
}

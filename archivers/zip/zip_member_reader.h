#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "archivers/zip/zip_directory.h"

enum class MemberResult {
    Ok,
    Damaged,            // Bad compressed data, wrong size, CRC or authentication mismatch.
    WrongPassword,      // The password's check (byte or verifier) or the CRC did not match.
    UnsupportedMethod,  // A compression method or encryption this library cannot handle.
    ReadFailed,
    WriteFailed,        // The sink refused the data.
};

// Receives the member's data in order; false stops the reading with WriteFailed.
typedef bool (*MemberSink)(void* context, const uint8_t* data, size_t length);

constexpr uint16_t MethodDeflate64 = 9;

// The method the data is compressed with: for WinZip AES members (method 99)
// the one their AES record names, otherwise the member's own.
uint16_t CompressionMethodOf(const ZipMember& member);

// True for members under the traditional cipher, whose 1-byte check lets
// about one wrong password in 256 through (the CRC then catches it); AES
// members have a 2-byte verifier and an authentication code instead.
bool UsesTraditionalEncryption(const ZipMember& member);

// False (with the reason) for methods and encryptions this library cannot
// decode, so that no password is asked for a member that would fail anyway.
bool MemberMethodSupported(const ZipMember& member, std::string* detail);

// True when the password passes the member's check (traditional: the check
// byte; AES: the verifier). A match is not proof; the CRC or the
// authentication code decides.
bool PasswordMatches(ArcFile* file, uint64_t dataStart, const ZipMember& member, const char* password);

// Decrypts (when the member is encrypted; `password` must then be given),
// decompresses (stored, deflate, Deflate64) and checks one member (CRC, and
// the authentication code of AES), handing the data to `sink`. Never produces
// more than the member's recorded size. A failure after data went to the sink
// means that data must be thrown away.
MemberResult ReadMemberData(ArcFile* file, uint64_t dataStart, const ZipMember& member,
                            const char* password, MemberSink sink, void* context, std::string* detail);

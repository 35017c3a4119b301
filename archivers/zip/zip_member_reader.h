#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "archivers/zip/zip_directory.h"

enum class MemberResult {
    Ok,
    Damaged,            // Bad compressed data, wrong size or CRC mismatch.
    WrongPassword,      // The password's check byte or the CRC did not match.
    UnsupportedMethod,  // A compression method other than stored and deflated.
    ReadFailed,
    WriteFailed,        // The sink refused the data.
};

// Receives the member's data in order; false stops the reading with WriteFailed.
typedef bool (*MemberSink)(void* context, const uint8_t* data, size_t length);

// True when the password's check byte matches the member's encryption header.
// A match is not proof (1 in 256 wrong passwords pass); the CRC check decides.
bool PasswordMatches(ZipFile* file, uint64_t dataStart, const ZipMember& member, const char* password);

// Decrypts (when the member is encrypted; `password` must then be given),
// decompresses and CRC-checks one member, handing the data to `sink`. Never
// produces more than the member's recorded size.
MemberResult ReadMemberData(ZipFile* file, uint64_t dataStart, const ZipMember& member,
                            const char* password, MemberSink sink, void* context, std::string* detail);

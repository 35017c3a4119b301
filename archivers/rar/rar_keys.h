#pragma once
// Keys derived from the password, kept per salt for one operation, so that a
// solid or header-encrypted archive whose members share a salt pays for the
// slow derivation once.
#include "archivers/rar/rar_archive.h"
#include "archivers/rar/rar_crypto.h"

namespace rar {

// The key for the given scheme and salt, derived on first use; valid until the
// next call. Null when the
// password is missing or the derivation fails (cryptography unavailable, a
// RAR 3 password too long for the scheme, more rounds than accepted).
const RarDerivedKey* RarKeyFor(RarKeyCache* cache, const RarPassword& password, int scheme, const uint8_t* salt,
                               size_t saltSize, unsigned kdfCount);

// Passwords longer than this (in UTF-16 units) derive RAR 3 keys by a rule
// that standard SHA-1 does not reproduce; they are refused.
constexpr size_t MaxRar3PasswordLength = 28;

}  // namespace rar

#pragma once
// The two header parsers behind RarReadVolume, one per format generation.
#include "archivers/rar/rar_archive.h"

namespace rar {

// Largest header accepted (RAR itself writes far smaller ones).
constexpr size_t MaxHeaderSize = 2 * 1024 * 1024;

Status ReadRar4Volume(const RarSource& source, size_t volumeIndex, const RarPassword* password, RarKeyCache* keys,
                      RarVolume* volume);
Status ReadRar5Volume(const RarSource& source, size_t volumeIndex, const RarPassword* password, RarKeyCache* keys,
                      RarVolume* volume);

// RAR 4's compact Unicode form of a name (stored after the ANSI name and a
// zero byte), decoded against the ANSI bytes it refers to.
std::u16string DecodeRar4UnicodeName(const uint8_t* ansi, size_t ansiSize, const uint8_t* encoded,
                                     size_t encodedSize);

}  // namespace rar

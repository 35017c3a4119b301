#pragma once
// The CRC-32 of RAR headers and member data (the polynomial of zlib and ZIP).
// RAR 4 header checksums are its low 16 bits.
#include <cstddef>
#include <cstdint>

namespace rar {

// Continues `crc` (0 to start) over `size` bytes.
uint32_t Crc32(uint32_t crc, const void* data, size_t size);

}  // namespace rar

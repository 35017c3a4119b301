#pragma once
// The decoder of RAR 5 compressed data (and of RAR 7's variant with larger
// dictionaries and distance codes): LZ with four Huffman tables per block, a
// sliding window of the member's dictionary size, and the delta, x86 call
// (E8, E8E9) and ARM branch filters. One decoder keeps its window and tables
// across the members of a solid archive.
#include <cstdint>

#include "archivers/rar/rar_stream.h"

namespace rar {

// The largest dictionary accepted: beyond it the member is refused rather
// than a window allocated that the process may not have.
constexpr uint64_t MaxRar5Window = sizeof(void*) >= 8 ? (1ull << 30) : (1ull << 28);

struct Rar5Unpacker;

// The window is allocated by the first Rar5Unpack call that needs it.
Rar5Unpacker* CreateRar5Unpacker();
void DestroyRar5Unpacker(Rar5Unpacker* unpacker);

// Decodes one member. `windowSize` is its declared dictionary,
// `extendedDistances` true for RAR 7 data. `unpackedSize` bounds the output (the rest of an
// over-long stream is dropped); with sizeKnown false the data's own end
// block ends it. solidContinuation keeps the window, tables and repeated
// distances of the previous member.
UnpackResult Rar5Unpack(Rar5Unpacker* unpacker, uint64_t windowSize, bool extendedDistances, ByteSource source,
                        ByteSink sink, uint64_t unpackedSize, bool sizeKnown, bool solidContinuation);

}  // namespace rar

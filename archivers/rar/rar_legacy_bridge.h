#pragma once
// The decoders of RAR 1.5, 2.0 and 2.9-4.x data, behind one call.
#include <cstdint>

#include "archivers/rar/rar_stream.h"

namespace rar {

struct RarLegacyDecoder;

// Creates the decoder on first use (and again when the version changes
// outside a solid stream). `version` is the member's 15, 20, 26, 29 or 36.
UnpackResult RarLegacyUnpack(RarLegacyDecoder** decoder, unsigned version, uint64_t windowSize, ByteSource source,
                             ByteSink sink, uint64_t unpackedSize, bool solidContinuation);
void RarDestroyLegacyDecoder(RarLegacyDecoder* decoder);

}  // namespace rar

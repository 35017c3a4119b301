#include "archivers/rar/rar_legacy_bridge.h"

namespace rar {

struct RarLegacyDecoder {};

UnpackResult RarLegacyUnpack(RarLegacyDecoder**, unsigned, uint64_t, ByteSource, ByteSink, uint64_t, bool) {
    return UnpackResult::unsupported;
}

void RarDestroyLegacyDecoder(RarLegacyDecoder*) {}

}  // namespace rar

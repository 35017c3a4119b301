#include "archivers/rar/rar_legacy_bridge.h"

#include <new>

#include "archivers/rar_legacy/rar_legacy_unpack.h"

namespace rar {

struct RarLegacyDecoder {
    rar_legacy::Unpacker* unpacker = nullptr;
    unsigned family = 0;       // 15, 20 or 29: which decoder the unpacker is.
    uint64_t windowSize = 0;
};

namespace {

unsigned Family(unsigned version) {
    if (version < 20) return 15;
    if (version < 29) return 20;
    return 29;
}

UnpackResult FromLegacy(rar_legacy::UnpackResult result) {
    switch (result) {
    case rar_legacy::UnpackResult::ok: return UnpackResult::ok;
    case rar_legacy::UnpackResult::damaged: return UnpackResult::damaged;
    case rar_legacy::UnpackResult::stopped: return UnpackResult::stopped;
    case rar_legacy::UnpackResult::out_of_memory: return UnpackResult::out_of_memory;
    case rar_legacy::UnpackResult::unsupported: return UnpackResult::unsupported;
    }
    return UnpackResult::damaged;
}

}  // namespace

UnpackResult RarLegacyUnpack(RarLegacyDecoder** decoder, unsigned version, uint64_t windowSize, ByteSource source,
                             ByteSink sink, uint64_t unpackedSize, bool solidContinuation) {
    if (!*decoder) *decoder = new (std::nothrow) RarLegacyDecoder;
    RarLegacyDecoder* d = *decoder;
    if (!d) return UnpackResult::out_of_memory;
    unsigned family = Family(version);
    if (solidContinuation) {
        // A solid stream goes on in the decoder of its first member.
        if (!d->unpacker || d->family != family) return UnpackResult::damaged;
    } else if (!d->unpacker || d->family != family || d->windowSize < windowSize) {
        rar_legacy::DestroyUnpacker(d->unpacker);
        d->unpacker = rar_legacy::CreateUnpacker(version, static_cast<size_t>(windowSize));
        d->family = family;
        d->windowSize = windowSize;
        if (!d->unpacker) return UnpackResult::unsupported;
    }
    rar_legacy::ByteSource legacySource{source.context, source.read};
    rar_legacy::ByteSink legacySink{sink.context, sink.write};
    return FromLegacy(rar_legacy::Unpack(d->unpacker, legacySource, legacySink, unpackedSize, solidContinuation));
}

void RarDestroyLegacyDecoder(RarLegacyDecoder* decoder) {
    if (!decoder) return;
    rar_legacy::DestroyUnpacker(decoder->unpacker);
    delete decoder;
}

}  // namespace rar

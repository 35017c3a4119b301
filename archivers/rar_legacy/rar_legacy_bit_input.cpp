#include "archivers/rar_legacy/rar_legacy_bit_input.h"

#include <cstring>

namespace rar_legacy {

void BitInput::Start(ByteSource new_source) {
    source = new_source;
    addr = 0;
    bit = 0;
    top = 0;
    ended = false;
    border = 0;
    Refill();
}

void BitInput::Refill() {
    if (ended) {
        // Nothing more will come: let the decoder run into the zero margin and
        // notice the overrun, but never let it step past the margin.
        border = top + kRefillAhead;
        if (addr > top + kMargin - 16) addr = top + kMargin - 16;
        return;
    }
    if (addr > top) addr = top;
    size_t keep = top - addr;
    std::memmove(buffer, buffer + addr, keep);
    top = keep;
    addr = 0;
    while (top < kDataSize) {
        size_t got = source.read ? source.read(source.context, buffer + top, kDataSize - top) : 0;
        if (got == 0 || got > kDataSize - top) {
            ended = true;
            break;
        }
        top += got;
    }
    // The decoders look at most the margin past the data.
    std::memset(buffer + top, 0, kMargin);
    border = ended ? top + kRefillAhead : top - kRefillAhead;
}

}  // namespace rar_legacy

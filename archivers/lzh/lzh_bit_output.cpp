#include "archivers/lzh/lzh_bit_output.h"

void LzhBitOutputStart(LzhBitOutput* out, LzhWriter writer) {
    out->writer = writer;
    out->bits = 0;
    out->count = 0;
    out->used = 0;
    out->written = 0;
    out->failed = false;
}

void LzhBitOutputDrain(LzhBitOutput* out) {
    if (out->used > 0 && !out->failed) {
        if (out->writer.write(out->writer.context, out->buffer, out->used))
            out->written += out->used;
        else
            out->failed = true;
    }
    out->used = 0;
}

bool LzhBitOutputFinish(LzhBitOutput* out) {
    while (out->count >= 8) {
        out->count -= 8;
        out->buffer[out->used++] = static_cast<uint8_t>(out->bits >> out->count);
    }
    if (out->count > 0) {
        out->buffer[out->used++] = static_cast<uint8_t>(out->bits << (8 - out->count));
        out->count = 0;
    }
    LzhBitOutputDrain(out);
    return !out->failed;
}

#include "archivers/lzh/lzh_bit_input.h"

void LzhBitInputStart(LzhBitInput* in, LzhReader reader, uint64_t compressedSize) {
    in->reader = reader;
    in->unread = compressedSize;
    in->bits = 0;
    in->count = 0;
    in->next = 0;
    in->end = 0;
    in->padding = 0;
    in->failure = LzhResult::Ok;
}

static void FetchBuffer(LzhBitInput* in) {
    in->next = 0;
    in->end = 0;
    if (in->unread == 0 || in->failure != LzhResult::Ok) return;
    size_t want = in->unread < LzhBitInput::kBufferSize ? static_cast<size_t>(in->unread)
                                                        : LzhBitInput::kBufferSize;
    long got = in->reader.read(in->reader.context, in->buffer, want);
    if (got <= 0 || static_cast<size_t>(got) > want) {
        in->failure = LzhResult::ReadError;
        return;
    }
    in->end = static_cast<size_t>(got);
    in->unread -= static_cast<uint64_t>(got);
}

void LzhBitInputRefillSlow(LzhBitInput* in) {
    while (in->count <= 56) {
        if (in->next == in->end) FetchBuffer(in);
        uint64_t byte = 0;
        if (in->next < in->end) {
            byte = in->buffer[in->next++];
        } else {
            in->padding++;
            if (in->padding > LzhBitInput::kMaxPadding && in->failure == LzhResult::Ok)
                in->failure = LzhResult::CorruptData;
        }
        in->bits |= byte << (56 - in->count);
        in->count += 8;
    }
}

LzhResult LzhBitInputFinish(const LzhBitInput* in) {
    if (in->failure != LzhResult::Ok) return in->failure;
    if (in->padding * 8 > static_cast<uint64_t>(in->count)) return LzhResult::CorruptData;
    return LzhResult::Ok;
}

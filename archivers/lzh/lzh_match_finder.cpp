#include "archivers/lzh/lzh_match_finder.h"

void LzhMatchFinderStart(LzhMatchFinder* f, const LzhMatchSettings& settings, LzhReader reader,
                         uint64_t size, uint16_t crc) {
    f->settings = settings;
    f->costs.literal = 8 * 16;
    for (int i = 0; i < 257; i++) f->costs.length[i] = 9 * 16;
    for (int p = 0; p < 18; p++) f->costs.position[p] = (4 + (p > 1 ? p - 1 : 0)) * 16;
    f->dictionary = static_cast<size_t>(1) << settings.dictionaryBits;
    f->slide = f->dictionary;
    while (f->slide < (static_cast<size_t>(1) << 18)) f->slide *= 2;
    // Room for the dictionary, a slide's worth of new input, the lookahead,
    // and eight bytes that the comparison may read past the end. A small
    // input needs only room for itself: archives hold many small files, and
    // clearing a buffer for the largest input costs more than coding them.
    const size_t margin = 2 * static_cast<size_t>(settings.maxMatch) + 16;
    f->capacity = f->dictionary + f->slide + margin;
    if (size + margin < f->capacity) f->capacity = static_cast<size_t>(size) + margin;
    f->buffer.reset(new uint8_t[f->capacity + 8]());
    // Positions below the input's size are all the chains ever hold, so a
    // small input needs no more links than it has bytes, and fewer hash
    // heads to clear (about two per byte).
    f->links = f->dictionary;
    if (size < f->links) f->links = static_cast<size_t>(size) + 1;
    f->hashBits = settings.dictionaryBits < 15 ? 15 : 16;
    while (f->hashBits > 10 && (static_cast<uint64_t>(1) << (f->hashBits - 1)) >= 2 * size) f->hashBits--;
    f->hash3Bits = f->hashBits < kLzhHash3Bits ? f->hashBits : kLzhHash3Bits;
    f->head.reset(new int32_t[static_cast<size_t>(1) << f->hashBits]);
    for (size_t i = 0; i < (static_cast<size_t>(1) << f->hashBits); i++) f->head[i] = -1;
    f->head3.reset(new int32_t[static_cast<size_t>(1) << f->hash3Bits]);
    for (size_t i = 0; i < (static_cast<size_t>(1) << f->hash3Bits); i++) f->head3[i] = -1;
    f->previous.reset(new int32_t[f->links]);
    f->pos = 0;
    f->filled = 0;
    f->reader = reader;
    f->unread = size;
    f->failure = LzhResult::Ok;
    f->crc = crc;
}

static void Slide(LzhMatchFinder* f) {
    size_t by = f->slide;
    memmove(f->buffer.get(), f->buffer.get() + by, f->filled - by);
    f->pos -= by;
    f->filled -= by;
    const int32_t shift = static_cast<int32_t>(by);
    size_t heads = static_cast<size_t>(1) << f->hashBits;
    for (size_t i = 0; i < heads; i++) f->head[i] = f->head[i] >= shift ? f->head[i] - shift : -1;
    for (size_t i = 0; i < (static_cast<size_t>(1) << f->hash3Bits); i++)
        f->head3[i] = f->head3[i] >= shift ? f->head3[i] - shift : -1;
    // `by` is a multiple of the dictionary, so every position keeps its slot.
    for (size_t i = 0; i < f->links; i++)
        f->previous[i] = f->previous[i] >= shift ? f->previous[i] - shift : -1;
}

void LzhMatchFinderFill(LzhMatchFinder* f) {
    const size_t lookahead = static_cast<size_t>(f->settings.maxMatch) + 4;
    if (f->unread == 0 || f->failure != LzhResult::Ok || f->filled - f->pos >= lookahead) return;
    if (f->pos >= f->dictionary + f->slide) Slide(f);
    while (f->unread > 0 && f->filled < f->capacity) {
        size_t room = f->capacity - f->filled;
        size_t want = f->unread < room ? static_cast<size_t>(f->unread) : room;
        long got = f->reader.read(f->reader.context, f->buffer.get() + f->filled, want);
        if (got <= 0 || static_cast<size_t>(got) > want) {
            f->failure = LzhResult::ReadError;
            return;
        }
        f->crc = LzhCrc16(f->crc, f->buffer.get() + f->filled, static_cast<size_t>(got));
        f->filled += static_cast<size_t>(got);
        f->unread -= static_cast<uint64_t>(got);
    }
}

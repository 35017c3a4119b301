#include "archivers/lzh/lzh_output_window.h"

#include <cstring>

void LzhOutputWindowStart(LzhOutputWindow* w, size_t historySize, LzhWriter writer,
                          size_t prefill, uint8_t prefillByte) {
    w->historySize = historySize;
    // Eight bytes beyond the longest match absorb the overrun of LzhCopyMatch.
    w->capacity = historySize + LzhOutputWindow::kRoom + LzhOutputWindow::kMaxMatch;
    w->data.reset(new uint8_t[w->capacity + 8]);
    memset(w->data.get(), prefillByte, prefill);
    w->pos = prefill;
    w->flushed = prefill;
    w->writer = writer;
    w->crc = 0;
    w->trackCrc = true;
}

bool LzhOutputWindowFlush(LzhOutputWindow* w) {
    size_t size = w->pos - w->flushed;
    if (size == 0) return true;
    const uint8_t* p = w->data.get() + w->flushed;
    if (w->trackCrc) w->crc = LzhCrc16(w->crc, p, size);
    w->flushed = w->pos;
    return w->writer.write(w->writer.context, p, size);
}

bool LzhOutputWindowSlide(LzhOutputWindow* w) {
    if (!LzhOutputWindowFlush(w)) return false;
    size_t keep = w->historySize < w->pos ? w->historySize : w->pos;
    memmove(w->data.get(), w->data.get() + w->pos - keep, keep);
    w->pos = keep;
    w->flushed = keep;
    return true;
}

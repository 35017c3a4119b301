// The LZX decoder on raw frames: the first byte chooses the window (15 to 21
// bits), the rest is decoded as consecutive 32 KB frames of up to 2 KB input
// each. The output must never be written past the frame.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "archivers/cab/cab_lzx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    LzxDecoder decoder;
    if (!LzxStartDecoder(&decoder, 15 + data[0] % 7)) return 0;
    std::vector<uint8_t> output(LzxFrameSize + 16, 0xA5);
    const uint8_t* p = data + 1;
    size_t left = size - 1;
    for (int frame = 0; frame < 8 && left > 0; ++frame) {
        size_t take = left < 2048 ? left : 2048;
        if (!LzxDecodeFrame(&decoder, p, take, output.data(), LzxFrameSize)) break;
        for (size_t i = LzxFrameSize; i < output.size(); ++i)
            if (output[i] != 0xA5) abort();
        p += take;
        left -= take;
    }
    return 0;
}

#include "archivers/lzh/lzh_methods.h"

LzhResult LzhEncodeAdaptive(LzhReader input, uint64_t originalSize, LzhWriter output,
                            uint64_t* compressedSize, uint16_t* crc) {
    return LzhResult::CorruptData;
}

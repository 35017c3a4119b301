// The LZH reader on any bytes: the archive's headers are read and every
// member is decoded (output bounded and checked against the stated size).
#include <cstdint>
#include <cstdlib>

#include "archivers/unlha32/lzh_archive.h"

namespace {

struct Budget {
    uint64_t written;
    uint64_t limit;
};

bool Take(void* context, const uint8_t* data, size_t size) {
    Budget* budget = static_cast<Budget*>(context);
    budget->written += size;
    if (size) {
        volatile uint8_t touch = data[0] ^ data[size - 1];
        (void)touch;
    }
    return budget->written <= (16u << 20);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetInput(data, size);
    LzhArchive archive;
    LzhOpenStatus status = LzhOpenArchiveFile("C:\\in\\in.lzh", &archive);
    if (status != LzhOpenStatus::CannotOpen) {
        size_t count = 0;
        for (const LzhMemberHeader& member : archive.members) {
            if (++count > 64) break;
            Budget budget{0, member.originalSize};
            LzhDecodeStatus decoded = LzhDecodeMember(archive, member, LzhWriter{Take, &budget});
            // A member that decodes whole never gives more than its stated size.
            if (decoded == LzhDecodeStatus::Ok && budget.written != member.originalSize) abort();
        }
    }
    LzhCloseArchiveFile(&archive);
    return 0;
}

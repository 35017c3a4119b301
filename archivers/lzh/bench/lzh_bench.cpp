// Speed of the LZH codec: encodes and decodes a generated mixed corpus with
// every method and prints MB/s and the compressed size. Not a test; run it by
// hand, under Wine (build/bin/lzh_bench.exe) or natively (build_native.sh).
//   lzh_bench [megabytes] [file...]
// With files, each file is measured instead of the generated corpus.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "archivers/lzh/lzh_codec.h"
#include "tests/archivers/lzh_codec_support.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct NullWriter {
    uint64_t bytes;
};

bool CountingWrite(void* context, const uint8_t*, size_t size) {
    static_cast<NullWriter*>(context)->bytes += size;
    return true;
}

void Measure(const char* label, const std::string& data) {
    const LzhMethod methods[] = {LzhMethod::Lh1, LzhMethod::Lh5, LzhMethod::Lh6, LzhMethod::Lh7};
    const double mb = data.size() / 1e6;
    printf("%s: %.1f MB\n", label, mb);
    printf("  method   encode MB/s  decode MB/s  compressed     ratio\n");
    for (LzhMethod method : methods) {
        std::string stream;
        uint16_t crc = 0;
        auto start = std::chrono::steady_clock::now();
        if (LzhTestEncode(method, data, &stream, &crc) != LzhResult::Ok) {
            printf("  %s encode failed\n", LzhMethodName(method));
            continue;
        }
        double encodeSeconds = Seconds(start);
        double decodeSeconds = 1e30;
        for (int round = 0; round < 3; round++) {
            LzhTestReader reader = {&stream, 0, 1 << 20};
            NullWriter writer = {0};
            uint16_t decodeCrc = 0;
            start = std::chrono::steady_clock::now();
            LzhResult result = LzhDecode(method, {LzhTestRead, &reader}, stream.size(),
                                         {CountingWrite, &writer}, data.size(), &decodeCrc);
            double s = Seconds(start);
            if (result != LzhResult::Ok || decodeCrc != crc) {
                printf("  %s decode failed\n", LzhMethodName(method));
                break;
            }
            if (s < decodeSeconds) decodeSeconds = s;
        }
        printf("  %s  %11.1f  %11.1f  %10zu  %7.2f %%\n", LzhMethodName(method), mb / encodeSeconds,
               mb / decodeSeconds, stream.size(), 100.0 * stream.size() / data.size());
    }
}

}  // namespace

int main(int argc, char** argv) {
    size_t megabytes = argc > 1 ? static_cast<size_t>(atoi(argv[1])) : 16;
    if (megabytes == 0) megabytes = 16;
    if (argc > 2) {
        for (int i = 2; i < argc; i++) {
            FILE* f = fopen(argv[i], "rb");
            if (!f) {
                printf("%s: cannot open\n", argv[i]);
                continue;
            }
            std::string data;
            char block[65536];
            size_t got;
            while ((got = fread(block, 1, sizeof block, f)) > 0) data.append(block, got);
            fclose(f);
            Measure(argv[i], data);
        }
        return 0;
    }
    Measure("mixed corpus", LzhMixedCorpus(megabytes << 20, 2026));
    return 0;
}

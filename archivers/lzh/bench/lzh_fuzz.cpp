// Native fuzz loop for the LZH decoders, meant to be built with the address and
// undefined-behaviour sanitizers (build_native.sh does): decodes randomly
// damaged valid streams of every method and checks that each decode ends
// within its stated size. Prints the outcome counts.
//   lzh_fuzz [rounds per method] [seed]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "archivers/lzh/lzh_codec.h"
#include "tests/archivers/lzh_codec_support.h"

namespace {

struct LimitWriter {
    uint64_t written;
    uint64_t limit;
};

bool LimitWrite(void* context, const uint8_t*, size_t size) {
    LimitWriter* w = static_cast<LimitWriter*>(context);
    w->written += size;
    if (w->written > w->limit) {
        fprintf(stderr, "decoder wrote past the stated size\n");
        abort();
    }
    return true;
}

std::string Mutate(std::string s, LzhTestRandom* r) {
    switch (r->Next() % 5) {
    case 0:
        for (uint32_t k = 1 + r->Next() % 16; k > 0 && !s.empty(); k--)
            s[r->Next() % s.size()] ^= static_cast<char>(1 << (r->Next() % 8));
        break;
    case 1:
        if (!s.empty()) {
            size_t at = r->Next() % s.size();
            size_t n = 1 + r->Next() % 64;
            for (size_t k = at; k < s.size() && k < at + n; k++) s[k] = static_cast<char>(r->Next());
        }
        break;
    case 2:
        s.resize(r->Next() % (s.size() + 1));
        break;
    case 3:
        s.insert(r->Next() % (s.size() + 1), LzhRandomBytes(1 + r->Next() % 32, r->Next()));
        break;
    default:
        s = LzhRandomBytes(r->Next() % 200, r->Next());
        break;
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? atoi(argv[1]) : 20000;
    LzhTestRandom random = {argc > 2 ? static_cast<uint64_t>(atoll(argv[2])) : 1};
    const LzhMethod methods[] = {LzhMethod::Lh0, LzhMethod::Lh1, LzhMethod::Lh4,
                                 LzhMethod::Lh5, LzhMethod::Lh6, LzhMethod::Lh7};
    std::vector<std::string> sources = {LzhSampleText(30000, 1), LzhMixedCorpus(60000, 2),
                                        std::string(20000, 'a'), LzhRandomBytes(5000, 3)};
    for (LzhMethod method : methods) {
        LzhMethod encodeAs = method == LzhMethod::Lh4 ? LzhMethod::Lh5 : method;
        std::vector<std::string> streams;
        for (const std::string& source : sources) {
            std::string stream;
            uint16_t crc;
            LzhTestEncode(encodeAs, source, &stream, &crc);
            streams.push_back(stream);
        }
        int counts[4] = {};
        for (int round = 0; round < rounds; round++) {
            size_t which = random.Next() % streams.size();
            std::string s = Mutate(streams[which], &random);
            uint64_t size = sources[which].size();
            if (random.Next() % 4 == 0) size = random.Next() % (4 * size + 1);
            LzhTestReader reader = {&s, 0, 1 + random.Next() % 5000};
            LimitWriter writer = {0, size};
            uint16_t crc = 0;
            LzhResult result = LzhDecode(method, {LzhTestRead, &reader}, s.size(),
                                         {LimitWrite, &writer}, size, &crc);
            if (result == LzhResult::Ok && writer.written != size) {
                fprintf(stderr, "Ok with %llu of %llu bytes\n",
                        static_cast<unsigned long long>(writer.written),
                        static_cast<unsigned long long>(size));
                abort();
            }
            counts[static_cast<int>(result)]++;
        }
        printf("%s: ok %d, read error %d, write error %d, corrupt %d\n", LzhMethodName(method),
               counts[0], counts[1], counts[2], counts[3]);
    }
    return 0;
}

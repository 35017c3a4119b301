// Speed of the old RAR decoders: decodes every compressed member of the given
// archives (by default the test fixtures) again and again until at least
// 50 MB came out, and prints MB/s of output. Not a test; run it by hand, under
// Wine (build/bench/rar_legacy_bench.exe) or natively.
//   rar_legacy_bench [archive...]
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "archivers/rar_legacy/rar_legacy_unpack.h"
#include "tests/archivers/rar_legacy_support.h"

namespace {

bool ReadFile(const std::string& path, std::string* data) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    char buffer[65536];
    size_t n;
    data->clear();
    while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0) data->append(buffer, n);
    fclose(f);
    return true;
}

const char* MethodName(const RarTestMember& m) {
    switch (m.version) {
        case 15: return "RAR 1.5";
        case 20: case 26: return "RAR 2.0";
        default: return "RAR 2.9";
    }
}

void Measure(const std::string& path) {
    std::string archive;
    if (!ReadFile(path, &archive)) {
        printf("%s: cannot be read\n", path.c_str());
        return;
    }
    std::string name = path.substr(path.find_last_of("/\\") + 1);
    for (const RarTestMember& m : ReadRarTestMembers(archive)) {
        if (m.method == 0 || m.unpacked_size == 0) continue;
        rar_legacy::Unpacker* u = rar_legacy::CreateUnpacker(m.version, m.window_size);
        if (!u) continue;
        const uint64_t kTarget = 50u << 20;
        uint64_t total = 0;
        bool ok = true;
        auto start = std::chrono::steady_clock::now();
        while (ok && total < kTarget) {
            RarTestResult r = RarTestUnpack(u, m.packed, m.unpacked_size, false);
            ok = r.result == rar_legacy::UnpackResult::ok && r.crc == m.crc;
            total += r.size;
        }
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rar_legacy::DestroyUnpacker(u);
        printf("%-48s %-28.28s %s m%u  %8.1f MB  %6.2f s  %7.1f MB/s%s\n", name.c_str(), m.name.c_str(),
               MethodName(m), m.method, total / 1e6, seconds, total / 1e6 / seconds, ok ? "" : "  FAILED");
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> archives;
    for (int i = 1; i < argc; i++) archives.push_back(argv[i]);
    if (archives.empty()) {
        const char* kDefault[] = {"test_read_format_rar_compress_normal.rar", "test_read_format_rar_filter.rar",
                                  "test_read_format_rar_multivolume.part0004.rar",
                                  "test_read_format_rar_ppmd_lzss_conversion.rar", "window29.rar",
                                  "rar20_handmade.rar", "rar15_handmade.rar"};
        for (const char* a : kDefault) archives.push_back(RarTestDataPath(a));
    }
    for (const std::string& a : archives) Measure(a);
    return 0;
}

#include "bench/support/bench_corpus.h"

#include <windows.h>

#include <cstdio>

#include "tests/support/test_paths.h"

namespace {

unsigned Next(unsigned* state) {
    *state = *state * 1103515245u + 12345u;
    return *state >> 16;
}

// Four kinds of content, 16 files of each: prose-like text, program source,
// binary records with small numbers, and noise that does not compress.
std::string MakeFile(int kind, unsigned seed, size_t size) {
    static const char* const words[] = {"archive", "the", "member", "of", "header", "and", "level", "folder",
                                        "method", "extract", "a", "compression", "window", "table", "to", "in"};
    std::string data;
    data.reserve(size + 128);
    unsigned state = seed * 2654435761u + 1;
    while (data.size() < size) {
        switch (kind) {
            case 0:
                data += words[Next(&state) % 16];
                data += Next(&state) % 11 == 0 ? ".\r\n" : " ";
                break;
            case 1: {
                char line[96];
                snprintf(line, sizeof line, "    if (value_%u > %u) total += table[%u] * %u;\r\n",
                         Next(&state) % 50, Next(&state) % 1000, Next(&state) % 64, Next(&state) % 9);
                data += line;
                break;
            }
            case 2: {
                unsigned record[4] = {static_cast<unsigned>(data.size() / 16), Next(&state) % 256, 0x1000u,
                                      Next(&state) % 4096};
                data.append(reinterpret_cast<const char*>(record), sizeof record);
                break;
            }
            default: {
                // xorshift: the low bits of the congruential generator repeat too soon.
                static uint64_t noise = 88172645463325252ull;
                for (int i = 0; i < 8; ++i) {
                    noise ^= noise << 13;
                    noise ^= noise >> 7;
                    noise ^= noise << 17;
                    data.append(reinterpret_cast<const char*>(&noise), sizeof noise);
                }
            }
        }
    }
    data.resize(size);
    return data;
}

}  // namespace

double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER value;
        QueryPerformanceFrequency(&value);
        return value;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

uint64_t FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

void PrintSpeedLine(const char* what, double megabytes, double seconds, double ratio) {
    if (ratio > 0) printf("%-40s %8.1f MB/s  %6.2f s  ratio %5.1f%%\n", what, megabytes / seconds, seconds, ratio * 100);
    else printf("%-40s %8.1f MB/s  %6.2f s\n", what, megabytes / seconds, seconds);
    fflush(stdout);
}


uint64_t WriteMixedCorpus(const std::string& folder) {
    const size_t fileSize = 1125 * 1024;
    uint64_t total = 0;
    for (int kind = 0; kind < 4; ++kind)
        for (int i = 0; i < 16; ++i) {
            std::string data = MakeFile(kind, static_cast<unsigned>(kind * 100 + i), fileSize);
            WriteWholeFile(folder + "k" + std::to_string(kind) + "_" + std::to_string(i) + ".dat", data);
            total += data.size();
        }
    return total;
}

// Speed of cab32.dll on a mixed corpus of 72 MB: compression with MSZIP and
// LZX (window 21) and extraction, beside cabextract and 7-Zip extracting the
// same cabinets natively and gcab compressing the same corpus with MSZIP.
// Prints MB/s and ratios. Run it under Wine from the build:
//   wine build/bench/cab_bench.exe
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "archivers/common/archiver_api.h"
#include "tests/support/test_paths.h"

namespace {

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

uint64_t FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

void Line(const char* what, double megabytes, double seconds, double ratio) {
    if (ratio > 0) printf("%-40s %8.1f MB/s  %6.2f s  ratio %5.1f%%\n", what, megabytes / seconds, seconds, ratio * 100);
    else printf("%-40s %8.1f MB/s  %6.2f s\n", what, megabytes / seconds, seconds);
    fflush(stdout);
}

}  // namespace

int main() {
    HMODULE library = LoadLibraryA((BuildBinFolder() + "cab32.dll").c_str());
    ArcCommandFunction cab =
        library ? reinterpret_cast<ArcCommandFunction>(reinterpret_cast<void*>(GetProcAddress(library, "Cab")))
                : nullptr;
    if (!cab) {
        printf("cab32.dll not found in %s\n", BuildBinFolder().c_str());
        return 1;
    }
    std::string root = MakeScratchFolder("cab_bench");
    std::string corpus = root + "corpus\\";
    CreateDirectoryA(corpus.c_str(), nullptr);
    const size_t fileSize = 1125 * 1024;
    uint64_t total = 0;
    for (int kind = 0; kind < 4; ++kind)
        for (int i = 0; i < 16; ++i) {
            std::string data = MakeFile(kind, static_cast<unsigned>(kind * 100 + i), fileSize);
            WriteWholeFile(corpus + "k" + std::to_string(kind) + "_" + std::to_string(i) + ".dat", data);
            total += data.size();
        }
    const double megabytes = static_cast<double>(total) / (1024.0 * 1024.0);
    printf("corpus: 64 files, %.1f MB (text, source, binary records, noise)\n\n", megabytes);
    std::vector<char> output(65536);

    const struct {
        const char* name;
        const char* method;
    } methods[] = {{"MSZIP", "-mz"}, {"LZX:21", "-ml[:21]"}};
    for (const auto& method : methods) {
        std::string archive = root + "bench.cab";
        DeleteFileA(archive.c_str());
        char previous[MAX_PATH];
        GetCurrentDirectoryA(sizeof previous, previous);
        SetCurrentDirectoryA(corpus.c_str());
        std::string command = std::string("-a -r ") + method.method + " \"" + archive + "\" *.*";
        double start = Now();
        int result = cab(nullptr, command.c_str(), output.data(), 65535);
        double seconds = Now() - start;
        SetCurrentDirectoryA(previous);
        if (result != 0) {
            printf("compression failed (%d):\n%s\n", result, output.data());
            return 1;
        }
        double ratio = static_cast<double>(FileSize(archive)) / static_cast<double>(total);
        Line((std::string("cab32 compress ") + method.name).c_str(), megabytes, seconds, ratio);

        if (std::string(method.name) == "MSZIP") {
            std::string gcabArchive = root + "gcab.cab";
            DeleteFileA(gcabArchive.c_str());
            start = Now();
            RunUnixCommand("cd '" + UnixPath(corpus) + "' && gcab -c -z '" + UnixPath(gcabArchive) + "' *.dat >/dev/null 2>&1");
            seconds = Now() - start;
            ratio = static_cast<double>(FileSize(gcabArchive)) / static_cast<double>(total);
            Line("gcab compress MSZIP (native)", megabytes, seconds, ratio);
        }

        std::string destination = root + "out\\";
        MakeScratchFolder("cab_bench\\out");
        command = "-x \"" + archive + "\" \"" + destination + "\" *.*";
        start = Now();
        result = cab(nullptr, command.c_str(), output.data(), 65535);
        seconds = Now() - start;
        if (result != 0) printf("extraction failed (%d)\n", result);
        Line((std::string("cab32 extract ") + method.name).c_str(), megabytes, seconds, 0);

        MakeScratchFolder("cab_bench\\out");
        start = Now();
        RunUnixCommand("cabextract -q -d '" + UnixPath(destination) + "' '" + UnixPath(archive) + "'");
        seconds = Now() - start;
        Line((std::string("cabextract extract ") + method.name + " (native)").c_str(), megabytes, seconds, 0);

        MakeScratchFolder("cab_bench\\out");
        start = Now();
        RunUnixCommand("7zz x -y -o'" + UnixPath(destination) + "' '" + UnixPath(archive) + "' >/dev/null 2>&1");
        seconds = Now() - start;
        Line((std::string("7zz extract ") + method.name + " (native)").c_str(), megabytes, seconds, 0);
        printf("\n");
    }
    FreeLibrary(library);
    return 0;
}

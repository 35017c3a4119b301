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
#include "bench/support/bench_corpus.h"
#include "tests/support/test_paths.h"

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
    const uint64_t total = WriteMixedCorpus(corpus);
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
        PrintSpeedLine((std::string("cab32 compress ") + method.name).c_str(), megabytes, seconds, ratio);

        if (std::string(method.name) == "MSZIP") {
            std::string gcabArchive = root + "gcab.cab";
            DeleteFileA(gcabArchive.c_str());
            start = Now();
            RunUnixCommand("cd '" + UnixPath(corpus) + "' && gcab -c -z '" + UnixPath(gcabArchive) + "' *.dat >/dev/null 2>&1");
            seconds = Now() - start;
            ratio = static_cast<double>(FileSize(gcabArchive)) / static_cast<double>(total);
            PrintSpeedLine("gcab compress MSZIP (native)", megabytes, seconds, ratio);
        }

        std::string destination = root + "out\\";
        MakeScratchFolder("cab_bench\\out");
        command = "-x \"" + archive + "\" \"" + destination + "\" *.*";
        start = Now();
        result = cab(nullptr, command.c_str(), output.data(), 65535);
        seconds = Now() - start;
        if (result != 0) printf("extraction failed (%d)\n", result);
        PrintSpeedLine((std::string("cab32 extract ") + method.name).c_str(), megabytes, seconds, 0);

        MakeScratchFolder("cab_bench\\out");
        start = Now();
        RunUnixCommand("cabextract -q -d '" + UnixPath(destination) + "' '" + UnixPath(archive) + "'");
        seconds = Now() - start;
        PrintSpeedLine((std::string("cabextract extract ") + method.name + " (native)").c_str(), megabytes, seconds, 0);

        MakeScratchFolder("cab_bench\\out");
        start = Now();
        RunUnixCommand("7zz x -y -o'" + UnixPath(destination) + "' '" + UnixPath(archive) + "' >/dev/null 2>&1");
        seconds = Now() - start;
        PrintSpeedLine((std::string("7zz extract ") + method.name + " (native)").c_str(), megabytes, seconds, 0);
        printf("\n");
    }
    FreeLibrary(library);
    return 0;
}

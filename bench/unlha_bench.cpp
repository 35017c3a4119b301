// Speed of unlha32.dll on a mixed corpus of 72 MB: compression with -lh5- and
// -lh7- and extraction, beside lhasa and 7-Zip extracting the same archives
// natively and jlha compressing the same corpus. Prints MB/s and ratios.
// Run it under Wine from the build: wine build/bench/unlha_bench.exe
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "archivers/common/archiver_api.h"
#include "bench/support/bench_corpus.h"
#include "tests/support/test_paths.h"

int main() {
    HMODULE library = LoadLibraryA((BuildBinFolder() + "unlha32.dll").c_str());
    ArcCommandFunction unlha =
        library ? reinterpret_cast<ArcCommandFunction>(reinterpret_cast<void*>(GetProcAddress(library, "Unlha")))
                : nullptr;
    if (!unlha) {
        printf("unlha32.dll not found in %s\n", BuildBinFolder().c_str());
        return 1;
    }
    std::string root = MakeScratchFolder("unlha_bench");
    std::string corpus = root + "corpus\\";
    CreateDirectoryA(corpus.c_str(), nullptr);
    const uint64_t total = WriteMixedCorpus(corpus);
    const double megabytes = static_cast<double>(total) / (1024.0 * 1024.0);
    printf("corpus: 64 files, %.1f MB (text, source, binary records, noise)\n\n", megabytes);
    std::vector<char> output(65536);

    const struct {
        char letter;
        const char* name;
        const char* jlhaOption;
    } methods[] = {{'2', "-lh5-", "o5"}, {'4', "-lh7-", "o7"}};
    for (const auto& method : methods) {
        std::string archive = root + "bench" + method.name + ".lzh";
        DeleteFileA(archive.c_str());
        char previous[MAX_PATH];
        GetCurrentDirectoryA(sizeof previous, previous);
        SetCurrentDirectoryA(corpus.c_str());
        std::string command = std::string("a -x1 -r2 -a1 -jm") + method.letter + " \"" + archive + "\" *.*";
        double start = Now();
        int result = unlha(nullptr, command.c_str(), output.data(), 65535);
        double seconds = Now() - start;
        SetCurrentDirectoryA(previous);
        if (result != 0) {
            printf("compression failed (%d):\n%s\n", result, output.data());
            return 1;
        }
        double ratio = static_cast<double>(FileSize(archive)) / static_cast<double>(total);
        PrintSpeedLine((std::string("unlha32 compress ") + method.name).c_str(), megabytes, seconds, ratio);

        std::string jlhaArchive = root + "jlha" + method.name + ".lzh";
        DeleteFileA(jlhaArchive.c_str());
        start = Now();
        RunUnixCommand("cd '" + UnixPath(corpus) + "' && jlha a2" + method.jlhaOption + " '" + UnixPath(jlhaArchive) +
                       "' *.dat >/dev/null 2>&1");
        seconds = Now() - start;
        ratio = static_cast<double>(FileSize(jlhaArchive)) / static_cast<double>(total);
        PrintSpeedLine((std::string("jlha compress ") + method.name + " (native)").c_str(), megabytes, seconds, ratio);

        std::string destination = root + "out\\";
        MakeScratchFolder("unlha_bench\\out");
        command = "e -a1 -jyc -x1 \"" + archive + "\" \"" + destination + "\" *.*";
        start = Now();
        result = unlha(nullptr, command.c_str(), output.data(), 65535);
        seconds = Now() - start;
        if (result != 0) printf("extraction failed (%d)\n", result);
        PrintSpeedLine((std::string("unlha32 extract ") + method.name).c_str(), megabytes, seconds, 0);

        MakeScratchFolder("unlha_bench\\out");
        start = Now();
        RunUnixCommand("cd '" + UnixPath(destination) + "' && lhasa xqf '" + UnixPath(archive) + "'");
        seconds = Now() - start;
        PrintSpeedLine((std::string("lhasa extract ") + method.name + " (native)").c_str(), megabytes, seconds, 0);

        MakeScratchFolder("unlha_bench\\out");
        start = Now();
        RunUnixCommand("7zz x -y -o'" + UnixPath(destination) + "' '" + UnixPath(archive) + "' >/dev/null 2>&1");
        seconds = Now() - start;
        PrintSpeedLine((std::string("7zz extract ") + method.name + " (native)").c_str(), megabytes, seconds, 0);
        printf("\n");
    }
    FreeLibrary(library);
    return 0;
}

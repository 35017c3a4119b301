// Speed of unarj32j.dll extracting the mixed corpus of 72 MB from archives that
// Debian's arj made with methods 1 and 4, beside arj and 7-Zip extracting the
// same archives natively (timed from the Wine process, so each carries one
// process start). Every extracted tree is compared with the corpus. The
// archives stay in the scratch folder for scripts/arj_benchmark.sh, which
// times 7-Zip's Windows program under Wine on them. Run it under Wine:
//   wine build/bench/arj_bench.exe
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "archivers/common/archiver_api.h"
#include "bench/support/bench_corpus.h"
#include "tests/support/test_paths.h"

namespace {

double Timed(const std::string& unixCommand, int* result) {
    double start = Now();
    *result = RunUnixCommand(unixCommand);
    return Now() - start;
}

const char* Same(const std::string& corpus, const std::string& tree) {
    return RunUnixCommand("diff -r '" + UnixPath(corpus) + "' '" + UnixPath(tree) + "' >/dev/null") == 0
               ? "identical to the corpus"
               : "DIFFERS FROM THE CORPUS";
}

}  // namespace

int main() {
    HMODULE library = LoadLibraryA((BuildBinFolder() + "unarj32j.dll").c_str());
    ArcCommandFunction unarj =
        library ? reinterpret_cast<ArcCommandFunction>(reinterpret_cast<void*>(GetProcAddress(library, "Unarj")))
                : nullptr;
    if (!unarj) {
        printf("unarj32j.dll not found in %s\n", BuildBinFolder().c_str());
        return 1;
    }
    std::string root = MakeScratchFolder("arj_bench");
    std::string corpus = root + "corpus\\";
    CreateDirectoryA(corpus.c_str(), nullptr);
    const uint64_t total = WriteMixedCorpus(corpus);
    const double megabytes = static_cast<double>(total) / (1024.0 * 1024.0);
    printf("corpus: 64 files, %.1f MB (text, source, binary records, noise)\n\n", megabytes);
    std::vector<char> output(65536);

    for (int method : {1, 4}) {
        std::string name = "m" + std::to_string(method);
        std::string archive = root + name + ".arj";
        int result = 0;
        double seconds = Timed("cd '" + UnixPath(corpus) + "' && arj a -y -m" + std::to_string(method) + " '" +
                                   UnixPath(archive) + "' >/dev/null 2>&1",
                               &result);
        if (result != 0) {
            printf("arj could not make %s\n", archive.c_str());
            return 1;
        }
        double ratio = static_cast<double>(FileSize(archive)) / static_cast<double>(total);
        PrintSpeedLine(("arj a -" + name + " (native)").c_str(), megabytes, seconds, ratio);

        std::string destination = root + "out_" + name + "\\";
        std::string command = "x -jyc -p \"" + archive + "\" \"" + destination + "\" *.*";
        double start = Now();
        result = unarj(nullptr, command.c_str(), output.data(), 65535);
        seconds = Now() - start;
        PrintSpeedLine(("unarj32j x -" + name).c_str(), megabytes, seconds, 0);
        printf("    result %d, %s\n", result, Same(corpus, destination));

        command = "t \"" + archive + "\"";
        start = Now();
        result = unarj(nullptr, command.c_str(), output.data(), 65535);
        seconds = Now() - start;
        PrintSpeedLine(("unarj32j t -" + name + " (decoding only)").c_str(), megabytes, seconds, 0);

        std::string arjOut = root + "arj_" + name + "\\";
        CreateDirectoryA(arjOut.c_str(), nullptr);
        seconds = Timed("cd '" + UnixPath(arjOut) + "' && arj x -y '" + UnixPath(archive) + "' >/dev/null 2>&1", &result);
        PrintSpeedLine(("arj x -" + name + " (native)").c_str(), megabytes, seconds, 0);
        printf("    %s\n", Same(corpus, arjOut));

        std::string sevenOut = root + "7zz_" + name + "\\";
        seconds = Timed("7zz x -y -o'" + UnixPath(sevenOut) + "' '" + UnixPath(archive) + "' >/dev/null 2>&1", &result);
        PrintSpeedLine(("7zz x -" + name + " (native)").c_str(), megabytes, seconds, 0);
        printf("    %s\n\n", Same(corpus, sevenOut));
    }
    FreeLibrary(library);
    return 0;
}

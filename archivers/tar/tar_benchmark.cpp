// Speed of tar32.dll: writes a gzip-compressed tar (level 6) of a corpus
// folder, checks it fully and extracts it, loading the library by full path
// like any caller, and prints times and the ratio; then times the calls one
// command of Pakelo makes (the basic check, the listing, a full check), which
// should cost one decoding of the stream. A program, not a test:
//   tar_benchmark.exe <library folder> <corpus folder> <work folder>
// (scripts/tar_benchmark.sh builds the corpus and times GNU tar beside it.)
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "archivers/common/archiver_api.h"
#include "bench/support/bench_corpus.h"
#include "bench/support/bench_folders.h"

namespace {


}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: tar_benchmark <library folder> <corpus folder> <work folder>\n");
        return 2;
    }
    std::string libraries = WithBackslash(argv[1]), corpus = WithBackslash(argv[2]), work = WithBackslash(argv[3]);
    HMODULE module = LoadLibraryA((libraries + "tar32.dll").c_str());
    if (!module) {
        fprintf(stderr, "cannot load tar32.dll from %s\n", libraries.c_str());
        return 2;
    }
    auto Tar = LibraryExport<ArcCommandFunction>(module, "Tar");
    auto TarCheckArchive = LibraryExport<ArcCheckArchiveFunction>(module, "TarCheckArchive");
    auto TarOpenArchive = LibraryExport<ArcOpenArchiveFunction>(module, "TarOpenArchive");
    auto TarFindFirst = LibraryExport<ArcFindFirstFunction>(module, "TarFindFirst");
    auto TarFindNext = LibraryExport<ArcFindNextFunction>(module, "TarFindNext");
    auto TarCloseArchive = LibraryExport<ArcCloseArchiveFunction>(module, "TarCloseArchive");
    if (!Tar || !TarCheckArchive || !TarOpenArchive || !TarFindFirst || !TarFindNext || !TarCloseArchive) return 2;

    uint64_t files = 0;
    uint64_t input = FolderBytes(corpus, &files);
    std::string archive = work + "bench.tgz";
    std::string out = work + "out\\";
    CreateDirectoryA(work.c_str(), nullptr);
    DeleteFileA(archive.c_str());
    std::vector<char> report(65536);

    if (!SetCurrentDirectoryA(corpus.c_str())) return 2;
    double start = Now();
    int result = Tar(nullptr, ("-cfz \"" + archive + "\" *.*").c_str(), report.data(), 65535);
    double compressSeconds = Now() - start;
    if (result != 0) {
        fprintf(stderr, "Tar -c failed (%d):\n%s\n", result, report.data());
        return 1;
    }
    uint64_t output = FileSize(archive);

    start = Now();
    BOOL sound = TarCheckArchive(archive.c_str(), 2);
    double checkSeconds = Now() - start;

    start = Now();
    result = Tar(nullptr, ("--use-directory=1 -xf \"" + archive + "\" \"" + out + "\" *.*").c_str(), report.data(), 65535);
    double extractSeconds = Now() - start;
    if (result != 0) {
        fprintf(stderr, "Tar -x failed (%d):\n%s\n", result, report.data());
        return 1;
    }
    // The extraction was a command, after which the library reads the archive
    // afresh: the basic check, the listing and a full check as one opening
    // and test of Pakelo's call them.
    start = Now();
    BOOL basic = TarCheckArchive(archive.c_str(), 1);
    HARC handle = TarOpenArchive(nullptr, archive.c_str(), 0);
    size_t listed = 0;
    if (handle) {
        ArcMemberInfo member;
        for (int found = TarFindFirst(handle, "*.*", &member); found == 0; found = TarFindNext(handle, &member))
            ++listed;
        TarCloseArchive(handle);
    }
    BOOL soundAgain = TarCheckArchive(archive.c_str(), 2);
    double commandSeconds = Now() - start;

    double megabytes = static_cast<double>(input) / (1024.0 * 1024.0);
    printf("corpus: %llu files, %.1f MB\n", static_cast<unsigned long long>(files), megabytes);
    printf("tar32.dll -cfz (level 6): %7.2f s  %6.1f MB/s  archive %.1f MB  ratio %.1f%%\n", compressSeconds,
           megabytes / compressSeconds, static_cast<double>(output) / (1024.0 * 1024.0),
           100.0 * static_cast<double>(output) / static_cast<double>(input));
    printf("tar32.dll full check:     %7.2f s  %6.1f MB/s  %s\n", checkSeconds, megabytes / checkSeconds,
           sound ? "sound" : "DAMAGED");
    printf("tar32.dll -xf:            %7.2f s  %6.1f MB/s\n", extractSeconds, megabytes / extractSeconds);
    printf("basic check, listing (%zu members) and full check: %.2f s  %s\n", listed, commandSeconds,
           basic && soundAgain ? "sound" : "DAMAGED");
    FreeLibrary(module);
    return 0;
}

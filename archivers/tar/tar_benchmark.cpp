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

namespace {

double Seconds(LARGE_INTEGER start, LARGE_INTEGER end) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

uint64_t FolderBytes(const std::string& folder, uint64_t* files) {
    uint64_t total = 0;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            total += FolderBytes(folder + name + "\\", files);
        } else {
            total += (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
            ++*files;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return total;
}

std::string WithBackslash(std::string folder) {
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
}

template <typename T>
T Export(HMODULE module, const char* name) {
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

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
    auto Tar = Export<ArcCommandFunction>(module, "Tar");
    auto TarCheckArchive = Export<ArcCheckArchiveFunction>(module, "TarCheckArchive");
    auto TarOpenArchive = Export<ArcOpenArchiveFunction>(module, "TarOpenArchive");
    auto TarFindFirst = Export<ArcFindFirstFunction>(module, "TarFindFirst");
    auto TarFindNext = Export<ArcFindNextFunction>(module, "TarFindNext");
    auto TarCloseArchive = Export<ArcCloseArchiveFunction>(module, "TarCloseArchive");
    if (!Tar || !TarCheckArchive || !TarOpenArchive || !TarFindFirst || !TarFindNext || !TarCloseArchive) return 2;

    uint64_t files = 0;
    uint64_t input = FolderBytes(corpus, &files);
    std::string archive = work + "bench.tgz";
    std::string out = work + "out\\";
    CreateDirectoryA(work.c_str(), nullptr);
    DeleteFileA(archive.c_str());
    std::vector<char> report(65536);

    if (!SetCurrentDirectoryA(corpus.c_str())) return 2;
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    int result = Tar(nullptr, ("-cfz \"" + archive + "\" *.*").c_str(), report.data(), 65535);
    QueryPerformanceCounter(&end);
    double compressSeconds = Seconds(start, end);
    if (result != 0) {
        fprintf(stderr, "Tar -c failed (%d):\n%s\n", result, report.data());
        return 1;
    }
    WIN32_FILE_ATTRIBUTE_DATA data;
    GetFileAttributesExA(archive.c_str(), GetFileExInfoStandard, &data);
    uint64_t output = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;

    QueryPerformanceCounter(&start);
    BOOL sound = TarCheckArchive(archive.c_str(), 2);
    QueryPerformanceCounter(&end);
    double checkSeconds = Seconds(start, end);

    QueryPerformanceCounter(&start);
    result = Tar(nullptr, ("--use-directory=1 -xf \"" + archive + "\" \"" + out + "\" *.*").c_str(), report.data(), 65535);
    QueryPerformanceCounter(&end);
    double extractSeconds = Seconds(start, end);
    if (result != 0) {
        fprintf(stderr, "Tar -x failed (%d):\n%s\n", result, report.data());
        return 1;
    }
    // The extraction was a command, after which the library reads the archive
    // afresh: the basic check, the listing and a full check as one opening
    // and test of Pakelo's call them.
    QueryPerformanceCounter(&start);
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
    QueryPerformanceCounter(&end);
    double commandSeconds = Seconds(start, end);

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

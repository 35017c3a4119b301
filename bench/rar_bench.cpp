// Extraction speed of unrar32.dll beside 7-Zip's Windows console program,
// both under Wine: each archive is extracted again and again into a fresh
// folder until at least 50 MB have come out, by each tool in turn.
// Usage: rar_bench.exe <7z.exe> <work folder\> <archive>...
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "archivers/common/archiver_api.h"
#include "bench/support/bench_corpus.h"
#include "tests/support/test_paths.h"

namespace {

constexpr uint64_t WantedOutput = 50ull << 20;

uint64_t UnpackedTotal(HMODULE library, const std::string& archive) {
    auto open = reinterpret_cast<ArcOpenArchiveFunction>(reinterpret_cast<void*>(GetProcAddress(library, "UnrarOpenArchive")));
    auto first = reinterpret_cast<ArcFindFirstFunction>(reinterpret_cast<void*>(GetProcAddress(library, "UnrarFindFirst")));
    auto next = reinterpret_cast<ArcFindNextFunction>(reinterpret_cast<void*>(GetProcAddress(library, "UnrarFindNext")));
    auto close = reinterpret_cast<ArcCloseArchiveFunction>(reinterpret_cast<void*>(GetProcAddress(library, "UnrarCloseArchive")));
    HARC handle = open(nullptr, archive.c_str(), 0);
    if (!handle) return 0;
    uint64_t total = 0;
    ArcMemberInfo member;
    for (int r = first(handle, "*.*", &member); r == 0; r = next(handle, &member)) total += member.uncompressedSize;
    close(handle);
    return total;
}

void RemoveTree(const std::string& folder) {
    std::string command = "cmd /c rmdir /s /q \"" + folder + "\" >nul 2>nul";
    STARTUPINFOA start = {sizeof start};
    PROCESS_INFORMATION process;
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &start,
                       &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
}

bool RunSevenZip(const std::string& program, const std::string& archive, const std::string& folder,
                 const std::string& log) {
    std::string command = "\"" + program + "\" x -y -o\"" + folder + "\" \"" + archive + "\"";
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    // Its output goes to a regular file: under Wine a console program writing
    // to NUL pays milliseconds per line.
    HANDLE output = CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOA start = {sizeof start};
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = output;
    start.hStdError = output;
    PROCESS_INFORMATION process;
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    bool ok = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &start,
                             &process) != 0;
    if (ok) {
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 1;
        GetExitCodeProcess(process.hProcess, &code);
        ok = code == 0;
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    CloseHandle(output);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: rar_bench.exe <7z.exe> <work folder\\> <archive>...\n");
        return 2;
    }
    std::string sevenZip = argv[1], work = argv[2];
    HMODULE library = LoadLibraryA((BuildBinFolder() + "unrar32.dll").c_str());
    if (!library) {
        fprintf(stderr, "unrar32.dll not found\n");
        return 2;
    }
    auto unrar = reinterpret_cast<ArcCommandFunction>(reinterpret_cast<void*>(GetProcAddress(library, "Unrar")));
    std::vector<char> report(65536);
    int failures = 0;
    for (int a = 3; a < argc; ++a) {
        std::string archive = argv[a];
        uint64_t once = UnpackedTotal(library, archive);
        if (once == 0) {
            printf("%s: cannot be listed\n", archive.c_str());
            ++failures;
            continue;
        }
        int rounds = static_cast<int>((WantedOutput + once - 1) / once);
        double megabytes = static_cast<double>(once) * rounds / 1048576.0;
        const char* name = strrchr(archive.c_str(), '\\');
        name = name ? name + 1 : archive.c_str();
        printf("%s: %.1f MB per round, %d rounds\n", name, once / 1048576.0, rounds);
        double ours = 0, theirs = 0;
        for (int r = 0; r < rounds; ++r) {
            std::string folder = work + "ours";
            RemoveTree(folder);
            double start = Now();
            int result = unrar(nullptr, ("-x -u \"" + archive + "\" \"" + folder + "\\\" *.*").c_str(), report.data(), 65535);
            ours += Now() - start;
            if (result != 0) {
                printf("  unrar32.dll failed: 0x%X\n%s\n", result, report.data());
                ++failures;
                break;
            }
        }
        for (int r = 0; r < rounds; ++r) {
            std::string folder = work + "7z";
            RemoveTree(folder);
            double start = Now();
            bool ok = RunSevenZip(sevenZip, archive, folder, work + "7z.log");
            theirs += Now() - start;
            if (!ok) {
                printf("  7z.exe failed\n");
                ++failures;
                break;
            }
        }
        PrintSpeedLine("  unrar32.dll -x", megabytes, ours, 0);
        PrintSpeedLine("  7z.exe x (one process per round)", megabytes, theirs, 0);
    }
    FreeLibrary(library);
    return failures ? 1 : 0;
}

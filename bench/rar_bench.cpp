// Extraction speed of unrar32.dll beside 7-Zip's Windows console program,
// both under Wine: each archive is copied as many times as it takes to make
// at least 50 MB of output, and every copy extracted by each tool in turn.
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

// One 7z.exe run over every copy ("x" takes a wildcard for the archive name),
// so that its process start is paid once, as our library's loading is.
bool RunSevenZip(const std::string& program, const std::string& archives, const std::string& folder,
                 const std::string& log) {
    std::string command = "\"" + program + "\" x -y -o\"" + folder + "\" \"" + archives + "\"";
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

// Copies the archive (and the volumes after it, which share its folder and
// name up to the volume number) as copies\r0000_<name>, r0001_<name>...
std::vector<std::string> MakeCopies(const std::string& archive, const std::string& copies, int rounds) {
    std::string folder = archive.substr(0, archive.find_last_of('\\') + 1);
    std::string name = archive.substr(folder.size());
    size_t dot = name.find('.');
    std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    std::vector<std::string> volumes;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + stem + ".*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            volumes.push_back(found.cFileName);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    CreateDirectoryA(copies.c_str(), nullptr);
    std::vector<std::string> firsts;
    char prefix[16];
    for (int r = 0; r < rounds; ++r) {
        snprintf(prefix, sizeof prefix, "r%04d_", r);
        for (const std::string& volume : volumes) CopyFileA((folder + volume).c_str(), (copies + prefix + volume).c_str(), FALSE);
        firsts.push_back(copies + prefix + name);
    }
    return firsts;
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
        std::string copies = work + "copies\\";
        RemoveTree(work + "copies");
        std::vector<std::string> firsts = MakeCopies(archive, copies, rounds);
        std::string folder = work + "ours";
        RemoveTree(folder);
        double start = Now();
        for (const std::string& copy : firsts) {
            int result = unrar(nullptr, ("-x -u \"" + copy + "\" \"" + folder + "\\\" *.*").c_str(), report.data(), 65535);
            if (result != 0) {
                printf("  unrar32.dll failed: 0x%X\n%s\n", result, report.data());
                ++failures;
                break;
            }
        }
        double ours = Now() - start;
        folder = work + "7z";
        RemoveTree(folder);
        start = Now();
        if (!RunSevenZip(sevenZip, copies + "r*_" + std::string(name), folder, work + "7z.log")) {
            printf("  7z.exe failed\n");
            ++failures;
        }
        double theirs = Now() - start;
        PrintSpeedLine("  unrar32.dll -x", megabytes, ours, 0);
        PrintSpeedLine("  7z.exe x (one process)", megabytes, theirs, 0);
    }
    FreeLibrary(library);
    return failures ? 1 : 0;
}

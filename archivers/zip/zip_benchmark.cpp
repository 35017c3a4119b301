// Speed of the ZIP libraries: compresses a corpus folder at level 6 through
// Zip32j.dll and extracts the result through unzip32.dll, loading both by full
// path like any caller, and prints times and the ratio. A program, not a test:
//   zip_benchmark.exe <library folder> <corpus folder> <work folder>
// or extracts an encrypted archive, answering the library's password dialog
// with the text of the environment variable ZIP_BENCH_PASSWORD:
//   zip_benchmark.exe --encrypted <library folder> <archive> <output folder>
// (scripts/zip_benchmark.sh builds the corpus and runs the reference tools
// beside it.)
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archivers/common/archiver_api.h"
#include "bench/support/bench_corpus.h"
#include "bench/support/bench_folders.h"
#include "archivers/zip/zip_password_ids.h"

namespace {


// The password dialog is answered as soon as it is activated (the library runs
// it in the calling thread, so a thread-local CBT hook sees it).
std::string benchPassword;

LRESULT CALLBACK AnswerPassword(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        HWND window = reinterpret_cast<HWND>(wParam);
        if (GetDlgItem(window, IDC_ZIP_PASSWORD_EDIT)) {
            SetDlgItemTextA(window, IDC_ZIP_PASSWORD_EDIT, benchPassword.c_str());
            PostMessageA(window, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

int ExtractEncrypted(const std::string& libraries, const std::string& archive, const std::string& out) {
    const char* password = getenv("ZIP_BENCH_PASSWORD");
    if (!password || !*password) {
        fprintf(stderr, "ZIP_BENCH_PASSWORD is not set\n");
        return 2;
    }
    benchPassword = password;
    HMODULE unzip = LoadLibraryA((libraries + "unzip32.dll").c_str());
    ArcCommandFunction UnZip =
        unzip ? reinterpret_cast<ArcCommandFunction>(reinterpret_cast<void*>(GetProcAddress(unzip, "UnZip"))) : nullptr;
    if (!UnZip) {
        fprintf(stderr, "cannot load unzip32.dll from %s\n", libraries.c_str());
        return 2;
    }
    HHOOK hook = SetWindowsHookExA(WH_CBT, AnswerPassword, nullptr, GetCurrentThreadId());
    std::vector<char> report(65536);
    double start = Now();
    int result = UnZip(nullptr, ("-x1 \"" + archive + "\" \"" + out + "\" *.*").c_str(), report.data(), 65535);
    double seconds = Now() - start;
    UnhookWindowsHookEx(hook);
    if (result != 0) {
        fprintf(stderr, "UnZip failed (%d):\n%s\n", result, report.data());
        return 1;
    }
    printf("unzip32.dll encrypted extract: %7.2f s\n", seconds);
    FreeLibrary(unzip);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && strcmp(argv[1], "--encrypted") == 0)
        return ExtractEncrypted(WithBackslash(argv[2]), argv[3], WithBackslash(argv[4]));
    if (argc != 4) {
        fprintf(stderr, "usage: zip_benchmark <library folder> <corpus folder> <work folder>\n");
        return 2;
    }
    std::string libraries = WithBackslash(argv[1]), corpus = WithBackslash(argv[2]), work = WithBackslash(argv[3]);
    HMODULE zip = LoadLibraryA((libraries + "Zip32j.dll").c_str());
    HMODULE unzip = LoadLibraryA((libraries + "unzip32.dll").c_str());
    if (!zip || !unzip) {
        fprintf(stderr, "cannot load the libraries from %s\n", libraries.c_str());
        return 2;
    }
    ArcCommandFunction Zip = reinterpret_cast<ArcCommandFunction>(reinterpret_cast<void*>(GetProcAddress(zip, "Zip")));
    ArcCommandFunction UnZip =
        reinterpret_cast<ArcCommandFunction>(reinterpret_cast<void*>(GetProcAddress(unzip, "UnZip")));
    if (!Zip || !UnZip) return 2;

    uint64_t files = 0;
    uint64_t input = FolderBytes(corpus, &files);
    std::string archive = work + "bench.zip";
    std::string out = work + "out\\";
    DeleteFileA(archive.c_str());
    CreateDirectoryA(work.c_str(), nullptr);
    std::vector<char> report(65536);

    if (!SetCurrentDirectoryA(corpus.c_str())) return 2;
    double start = Now();
    int result = Zip(nullptr, ("-r -S -6 \"" + archive + "\" *.*").c_str(), report.data(), 65535);
    double compressSeconds = Now() - start;
    if (result != 0) {
        fprintf(stderr, "Zip failed (%d):\n%s\n", result, report.data());
        return 1;
    }
    uint64_t output = FileSize(archive);

    start = Now();
    result = UnZip(nullptr, ("-x1 \"" + archive + "\" \"" + out + "\" *.*").c_str(), report.data(), 65535);
    double extractSeconds = Now() - start;
    if (result != 0) {
        fprintf(stderr, "UnZip failed (%d):\n%s\n", result, report.data());
        return 1;
    }
    double megabytes = static_cast<double>(input) / (1024.0 * 1024.0);
    printf("corpus: %llu files, %.1f MB\n", static_cast<unsigned long long>(files), megabytes);
    printf("Zip32j.dll  level 6: %7.2f s  %6.1f MB/s  archive %.1f MB  ratio %.1f%%\n", compressSeconds,
           megabytes / compressSeconds, static_cast<double>(output) / (1024.0 * 1024.0),
           100.0 * static_cast<double>(output) / static_cast<double>(input));
    printf("unzip32.dll extract: %7.2f s  %6.1f MB/s\n", extractSeconds, megabytes / extractSeconds);
    FreeLibrary(zip);
    FreeLibrary(unzip);
    return 0;
}

// Runs one command of a bundled library and prints how long the call took, so
// that scripts can time a library beside other programs without the start of
// a process in the figure:
//   library_command.exe <library path> <export> <command line>
// Prints "result <code> call <seconds> s" and exits with the library's result
// (2 when the library or the export cannot be had).
#include <windows.h>

#include <cstdio>
#include <vector>

#include "archivers/common/archiver_api.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: library_command <library path> <export> <command line>\n");
        return 2;
    }
    HMODULE library = LoadLibraryA(argv[1]);
    if (!library) {
        fprintf(stderr, "cannot load %s\n", argv[1]);
        return 2;
    }
    ArcCommandFunction command =
        reinterpret_cast<ArcCommandFunction>(reinterpret_cast<void*>(GetProcAddress(library, argv[2])));
    if (!command) {
        fprintf(stderr, "%s has no export %s\n", argv[1], argv[2]);
        return 2;
    }
    std::vector<char> report(65536);
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    int result = command(nullptr, argv[3], report.data(), static_cast<DWORD>(report.size() - 1));
    QueryPerformanceCounter(&end);
    printf("result %d call %.2f s\n", result,
           static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart));
    if (result != 0) printf("%s\n", report.data());
    FreeLibrary(library);
    return result;
}

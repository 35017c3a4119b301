// How long Pakelo.exe takes to show an archive named on its command line: from
// the start of the process until the list holds every row and the window is
// its own again (the opening progress dialog gone), and from the close request
// until the process has ended. Prints figures; scripts/open_benchmark.sh runs it
// beside 7-Zip's listing. By hand:
//   wine build/bench/open_benchmark.exe <archive> <rows> [rounds] [7z.exe] [empty_window.exe]
// With 7z.exe each round also times "7z.exe l <archive>" with its output sent to
// a file (into NUL it is far slower under Wine), started the same way. With
// empty_window.exe (bench/floor/) each round also times that program, which
// only starts and shows a window with a list of <rows> rows: the floor that
// the start of a GUI program under Wine sets.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "resources/pakelo/resource_ids.h"
#include "tests/support/program_runner.h"

static double SecondsSince(LARGE_INTEGER from) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return (double)(now.QuadPart - from.QuadPart) / (double)frequency.QuadPart;
}

// The build is over when every row is in and the main window, which the modal
// progress dialog disables, is on show and takes input again with the archive
// in its caption.
static bool Shown(HWND window, int rows) {
    HWND list = GetDlgItem(window, IDC_LIST_VIEW);
    if (!list || !IsWindowVisible(window) || !IsWindowEnabled(window)) return false;
    DWORD_PTR count = 0;
    if (!SendMessageTimeoutA(list, LVM_GETITEMCOUNT, 0, 0, SMTO_NORMAL, 1000, &count) || (int)count != rows)
        return false;
    char caption[16] = {};
    GetWindowTextA(window, caption, sizeof caption);
    return strncmp(caption, "Pakelo(", 7) == 0;
}

// Runs "7z.exe l <archive>" with its output in `listing`; seconds, or -1.
static double TimeSevenZipListing(const std::string& sevenZip, const std::string& archive,
                                  const std::string& listing) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE output = CreateFileA(listing.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE) return -1;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = output;
    std::string command = "\"" + sevenZip + "\" l \"" + archive + "\"";
    PROCESS_INFORMATION process = {};
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    BOOL started = CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                                  &startup, &process);
    double seconds = -1;
    if (started) {
        WaitForSingleObject(process.hProcess, 120000);
        seconds = SecondsSince(start);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(output);
    return seconds;
}

// Starts `program` with `arguments` and times it until its window shows every
// row, then until it has ended after a close request. false, after a line
// saying why, when it never got there.
static bool TimeShowing(const std::string& program, const std::string& arguments, int rows, double* open,
                        double* close, double* megabytes = nullptr) {
    RunningProgram running;
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    if (!StartProgram(program, arguments, &running)) {
        printf("%s did not start\n", program.c_str());
        return false;
    }
    // An archive of more members than the list can show brings a notice
    // first; it is answered as the user would, and its time counts.
    HWND window = nullptr;
    while (!(window && Shown(window, rows)) && SecondsSince(start) < 60) {
        HWND notice = FindProgramWindow(running.processId, "#32770");
        char caption[32] = {};
        if (notice) GetWindowTextA(notice, caption, sizeof caption);
        if (notice && strcmp(caption, "お知らせ") == 0) PostMessageA(notice, WM_COMMAND, IDOK, 0);
        window = FindProgramWindow(running.processId, PakeloWindowClass);
        Sleep(1);
    }
    *open = SecondsSince(start);
    if (!window || !Shown(window, rows)) {
        HWND list = window ? GetDlgItem(window, IDC_LIST_VIEW) : nullptr;
        int held = list ? (int)SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) : -1;
        printf("the list never held %d rows (it holds %d, the window %s)\n", rows, held,
               window && IsWindowEnabled(window) ? "takes input" : "is disabled or missing");
        return false;
    }
    // The memory the program holds with everything on show: the peak of its
    // working set, which includes what the listing needed on the way.
    PROCESS_MEMORY_COUNTERS_EX memory = {};
    memory.cb = sizeof memory;
    if (megabytes && K32GetProcessMemoryInfo(running.process, (PROCESS_MEMORY_COUNTERS*)&memory, sizeof memory))
        *megabytes = (double)memory.PeakWorkingSetSize / (1024.0 * 1024.0);
    LARGE_INTEGER closing;
    QueryPerformanceCounter(&closing);
    int code = CloseProgramWindow(&running, window, 60000);
    *close = SecondsSince(closing);
    if (code < 0) printf("(%s did not end after the close request)\n", program.c_str());
    return true;
}

static double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        printf("usage: open_benchmark <archive> <rows> [rounds] [7z.exe] [empty_window.exe]\n");
        return 2;
    }
    const std::string archive = argv[1];
    const int rows = atoi(argv[2]);
    const int rounds = argc > 3 ? atoi(argv[3]) : 3;
    const std::string sevenZip = argc > 4 ? argv[4] : "";
    const std::string floorProgram = argc > 5 ? argv[5] : "";
    std::string folder = MakeProgramFolder("open_benchmark", {"Pakelo.exe", "unlha32.dll", "unzip32.dll", "zip32.dll",
                                                              "cab32.dll", "tar32.dll"});
    std::vector<double> opens, closes, listings, floors;
    for (int round = 0; round < rounds; ++round) {
        double open = 0, close = 0, megabytes = 0;
        if (!TimeShowing(folder + "Pakelo.exe", "\"" + archive + "\"", rows, &open, &close, &megabytes)) return 1;
        opens.push_back(open);
        closes.push_back(close);
        printf("open %.3f s  close %.3f s  peak working set %.1f MB", open, close, megabytes);
        if (!sevenZip.empty()) {
            double list = TimeSevenZipListing(sevenZip, archive, folder + "7z_listing.txt");
            listings.push_back(list);
            printf("  7z l %.3f s  ratio %.2f", list, list > 0 ? open / list : 0.0);
        }
        if (!floorProgram.empty()) {
            double floorOpen = 0, floorClose = 0;
            if (TimeShowing(floorProgram, std::to_string(rows), rows, &floorOpen, &floorClose)) {
                floors.push_back(floorOpen);
                printf("  empty window %.3f s", floorOpen);
            }
        }
        printf("\n");
        fflush(stdout);
    }
    printf("median: open %.3f s  close %.3f s", Median(opens), Median(closes));
    if (!listings.empty())
        printf("  7z l %.3f s  ratio %.2f", Median(listings),
               Median(listings) > 0 ? Median(opens) / Median(listings) : 0.0);
    if (!floors.empty())
        printf("  empty window %.3f s (floor ratio %.2f)", Median(floors),
               Median(listings) > 0 && !listings.empty() ? Median(floors) / Median(listings) : 0.0);
    printf("\n");
    return 0;
}

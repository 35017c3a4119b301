// How long opening a large LZH archive takes: the driver's listing alone, the
// whole load (detection, check, listing), and the view build without and with
// the opening progress dialog. Prints figures; run it by hand:
//   wine build/bench/archive_views_benchmark.exe [members]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "archive/archive_views.h"
#include "archive/current_archive.h"
#include "common/shared_dialogs.h"
#include "common/text.h"
#include "drivers/archive_driver.h"
#include "settings/settings.h"
#include "tests/archive/archive_views_test_window.h"
#include "tests/support/test_paths.h"

static double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return (double)(to.QuadPart - from.QuadPart) / (double)frequency.QuadPart;
}

static LARGE_INTEGER Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now;
}

// Members spread over 100 folders; with the folders' own entries the archive
// holds exactly `members` entries.
static std::string MakeArchive(const std::string& scratch, int members) {
    int files = members - 100;
    std::string source = UnixPath(scratch) + "src";
    char script[1024];
    FormatText(script, sizeof script,
               "set -e; mkdir -p '%s'; cd '%s'; for d in $(seq 0 99); do mkdir d$d; done; "
               "seq 0 %d | awk '{printf \"d%%d/f%%05d.txt\\n\", $1 %% 100, $1}' | xargs touch; "
               "jlha a ../bench.lzh d* >/dev/null 2>&1",
               source.c_str(), source.c_str(), files - 1);
    if (RunUnixCommand(script) != 0) return "";
    return scratch + "bench.lzh";
}

static void BuildInDialog(HWND dialog, HWND window, HWND bar, void*) { BuildArchiveViews(dialog, window, bar); }
static void BuildNothing(HWND, HWND, HWND, void*) {}

int main(int argc, char** argv) {
    int members = argc > 1 ? atoi(argv[1]) : EntryTableCapacity;
    if (members < 101 || members > EntryTableCapacity) {
        printf("members: 101 to %d\n", EntryTableCapacity);
        return 2;
    }
    std::string scratch = MakeScratchFolder("archive_views_benchmark");
    CopyText(WorkFolder, (scratch + "work\\").c_str());
    CreateDirectoryA(WorkFolder, nullptr);
    Settings.ViewSettings.SortCommand = 40078;
    printf("making an archive of %d entries with jlha...\n", members);
    std::string path = MakeArchive(scratch, members);
    if (path.empty()) {
        printf("jlha failed\n");
        return 1;
    }

    HWND window = CreateViewTestWindow();
    SetDllDirectoryA(BuildBinFolder().c_str());
    BuildDriverTable(window);
    const int rounds = 3;
    double list = 1e9, load = 1e9, plain = 1e9, dialog = 1e9, byName = 1e9, emptyDialog = 1e9;
    for (int round = 0; round < rounds; ++round) {
        LARGE_INTEGER t0 = Now();
        int32_t listed = DriverTable[FormatLzh]->List(path.c_str(), EntryTable);
        LARGE_INTEGER t1 = Now();
        if (listed != members) printf("listed %d entries\n", listed);
        if (Seconds(t0, t1) < list) list = Seconds(t0, t1);

        t0 = Now();
        LoadArchive(window, path.c_str());
        t1 = Now();
        if (Seconds(t0, t1) < load) load = Seconds(t0, t1);

        t0 = Now();
        BuildArchiveViews(nullptr, window, nullptr);
        t1 = Now();
        if (Seconds(t0, t1) < plain) plain = Seconds(t0, t1);
        CurrentArchive.IsOpen = 1;

        t0 = Now();
        SortMembers(window, 40080);
        t1 = Now();
        if (Seconds(t0, t1) < byName) byName = Seconds(t0, t1);
        CloseArchive(window, 0);

        LoadArchive(window, path.c_str());
        t0 = Now();
        ShowOpeningProgress(window, path.c_str(), BuildInDialog, nullptr);
        t1 = Now();
        if (Seconds(t0, t1) < dialog) dialog = Seconds(t0, t1);
        CurrentArchive.IsOpen = 1;
        CloseArchive(window, 0);

        t0 = Now();
        ShowOpeningProgress(window, path.c_str(), BuildNothing, nullptr);
        t1 = Now();
        if (Seconds(t0, t1) < emptyDialog) emptyDialog = Seconds(t0, t1);
    }
    printf("entries                          %d (%d rows)\n", members, members - 100);
    printf("List (driver, unlha32.dll)       %.3f s\n", list);
    printf("LoadArchive                      %.3f s\n", load);
    printf("views without progress dialog    %.3f s (%.1f x the listing)\n", plain, plain / list);
    printf("views inside the progress dialog %.3f s (%.1f x the listing)\n", dialog, dialog / list);
    printf("  the dialog alone (no build)    %.3f s: showing and destroying a window under Wine\n", emptyDialog);
    printf("  so the build in it takes       %.3f s (%.1f x the listing)\n", dialog - emptyDialog,
           (dialog - emptyDialog) / list);
    printf("re-sort by name                  %.3f s\n", byName);
    printf("(best of %d rounds)\n", rounds);
    DestroyDriverTable();
    DestroyViewTestWindow(window);
    return 0;
}

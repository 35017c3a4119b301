// Holds Wine's desktop open for a test session (scripts/env.sh runs it).
//
// The first program of a session that needs a window makes Wine start its
// desktop process. That process inherits the program's Unix standard error,
// which under CTest is CTest's output pipe, and lives on as long as any
// program uses the desktop; CTest waits until every holder of the pipe has
// closed it, so one lingering program stalls the run and the test that
// happened to start the desktop seems to last until the end of it.
//
// Run with the streams detached, this program starts a copy of itself that
// makes the desktop start (so the desktop process inherits nothing of a test)
// and then keeps it in use until the session's wineserver is stopped. It
// answers 0 once the desktop is there, also when a holder already runs.
#include <windows.h>

#include <cstdio>
#include <cstring>

static const char HolderMutexName[] = "PakeloTestDesktopHolder";
static const char ReadyEventName[] = "PakeloTestDesktopReady";

static int Hold() {
    HANDLE mutex = CreateMutexA(nullptr, FALSE, HolderMutexName);
    if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS) return 0;
    GetDesktopWindow();  // Starts the desktop process now, from here.
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, ReadyEventName);
    if (ready) {
        SetEvent(ready);
        CloseHandle(ready);
    }
    Sleep(INFINITE);
    return 0;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    if (strstr(commandLine, "--hold")) return Hold();

    HANDLE running = OpenMutexA(SYNCHRONIZE, FALSE, HolderMutexName);
    if (running) {
        CloseHandle(running);
        return 0;
    }
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, ReadyEventName);
    char self[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
    if (!ready || length == 0 || length >= sizeof self) return 1;
    char line[MAX_PATH + 16];
    snprintf(line, sizeof line, "\"%s\" --hold", self);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(self, line, nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &startup,
                        &process))
        return 1;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    DWORD waited = WaitForSingleObject(ready, 30000);
    CloseHandle(ready);
    return waited == WAIT_OBJECT_0 ? 0 : 1;
}

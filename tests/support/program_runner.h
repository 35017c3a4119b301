#pragma once
#include <windows.h>

#include <string>
#include <vector>

// End-to-end runs of a built program in a scratch program folder.
//
//     std::string folder = MakeProgramFolder("first_start");       // Pakelo.exe only.
//     RunningProgram pakelo;
//     ASSERT_TRUE(StartProgram(folder + "Pakelo.exe", "", &pakelo));
//     HWND window = WaitForProgramWindow(pakelo, PakeloWindowClass, 10000);
//     ...
//     EXPECT_EQ(CloseProgramWindow(&pakelo, window, 10000), 1);

constexpr char PakeloWindowClass[] = "Pakelo";

// A fresh scratch folder (see MakeScratchFolder) holding copies of the named
// files of BuildBinFolder(): Pakelo.exe and whichever bundled libraries the
// test wants beside it.
std::string MakeProgramFolder(const std::string& name,
                              const std::vector<std::string>& files = {"Pakelo.exe"});
// Copies one more file of BuildBinFolder() into a program folder.
bool AddBuiltFile(const std::string& programFolder, const std::string& file);

// A started process. The destructor kills it if it still runs, so that a failed
// test leaves no window behind for the next one.
struct RunningProgram {
    HANDLE process = nullptr;
    DWORD processId = 0;
    RunningProgram() = default;
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
    ~RunningProgram();
};

// Starts the program with the arguments (the text after the program name),
// its current folder its own. false when it cannot be started.
bool StartProgram(const std::string& program, const std::string& arguments, RunningProgram* running);
// The same with a UTF-16 command line, as Explorer starts programs (names the
// ANSI code page cannot spell reach the program only this way).
bool StartProgramW(const std::string& program, const std::wstring& arguments, RunningProgram* running);
// The process's visible top-level window of the class, or nullptr when none
// shows within the time. This thread's messages are dispatched meanwhile.
HWND WaitForProgramWindow(const RunningProgram& running, const char* className, int timeoutMilliseconds);
// Any top-level window (visible or not) of the process with the class, or nullptr.
HWND FindProgramWindow(DWORD processId, const char* className);
// Waits for the end, dispatching this thread's messages (the program may send
// to windows of this thread); gives the exit code, or -1 when the time ran out
// (the program is then killed).
int WaitForProgramExit(RunningProgram* running, int timeoutMilliseconds);
// Posts WM_CLOSE to the window and waits for the program's exit code.
int CloseProgramWindow(RunningProgram* running, HWND window, int timeoutMilliseconds);
// Kills the program if it still runs and releases its handle.
void EndProgram(RunningProgram* running);

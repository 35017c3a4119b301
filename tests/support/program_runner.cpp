#include "tests/support/program_runner.h"

#include <vector>

#include "tests/support/message_pump.h"
#include "tests/support/test_paths.h"

std::string MakeProgramFolder(const std::string& name, const std::vector<std::string>& files) {
    std::string folder = MakeScratchFolder(name);
    for (const std::string& file : files) AddBuiltFile(folder, file);
    return folder;
}

bool AddBuiltFile(const std::string& programFolder, const std::string& file) {
    return CopyFileA((BuildBinFolder() + file).c_str(), (programFolder + file).c_str(), FALSE) != 0;
}

RunningProgram::~RunningProgram() { EndProgram(this); }

bool StartProgram(const std::string& program, const std::string& arguments, RunningProgram* running) {
    EndProgram(running);
    std::string commandLine = "\"" + program + "\"";
    if (!arguments.empty()) commandLine += " " + arguments;
    std::string folder = program.substr(0, program.find_last_of('\\') + 1);
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                        &process))
        return false;
    CloseHandle(process.hThread);
    running->process = process.hProcess;
    running->processId = process.dwProcessId;
    return true;
}

bool StartProgramW(const std::string& program, const std::wstring& arguments, RunningProgram* running) {
    EndProgram(running);
    std::wstring wideProgram = Widen(program);
    std::wstring commandLine = L"\"" + wideProgram + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;
    std::wstring folder = wideProgram.substr(0, wideProgram.find_last_of(L'\\') + 1);
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(wideProgram.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &process))
        return false;
    CloseHandle(process.hThread);
    running->process = process.hProcess;
    running->processId = process.dwProcessId;
    return true;
}

struct WindowSearch {
    DWORD processId;
    const char* className;
    bool visibleOnly;
    HWND found;
};

static BOOL CALLBACK MatchWindow(HWND window, LPARAM parameter) {
    WindowSearch* search = (WindowSearch*)parameter;
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId != search->processId) return TRUE;
    if (search->visibleOnly && !IsWindowVisible(window)) return TRUE;
    char className[256] = {};
    GetClassNameA(window, className, sizeof className);
    if (lstrcmpA(className, search->className) != 0) return TRUE;
    search->found = window;
    return FALSE;
}

static HWND FindWindowOfProcess(DWORD processId, const char* className, bool visibleOnly) {
    WindowSearch search = {processId, className, visibleOnly, nullptr};
    EnumWindows(MatchWindow, (LPARAM)&search);
    return search.found;
}

HWND FindProgramWindow(DWORD processId, const char* className) {
    return FindWindowOfProcess(processId, className, false);
}

HWND WaitForProgramWindow(const RunningProgram& running, const char* className, int timeoutMilliseconds) {
    HWND found = nullptr;
    WaitFor(
        [&] {
            found = FindWindowOfProcess(running.processId, className, true);
            return found != nullptr || WaitForSingleObject(running.process, 0) == WAIT_OBJECT_0;
        },
        timeoutMilliseconds);
    return found;
}

int WaitForProgramExit(RunningProgram* running, int timeoutMilliseconds) {
    if (!running->process) return -1;
    bool ended =
        WaitFor([&] { return WaitForSingleObject(running->process, 0) == WAIT_OBJECT_0; }, timeoutMilliseconds);
    if (!ended) {
        EndProgram(running);
        return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(running->process, &code);
    CloseHandle(running->process);
    running->process = nullptr;
    return (int)code;
}

int CloseProgramWindow(RunningProgram* running, HWND window, int timeoutMilliseconds) {
    PostMessageA(window, WM_CLOSE, 0, 0);
    return WaitForProgramExit(running, timeoutMilliseconds);
}

void EndProgram(RunningProgram* running) {
    if (!running->process) return;
    if (WaitForSingleObject(running->process, 0) != WAIT_OBJECT_0) {
        TerminateProcess(running->process, 99);
        WaitForSingleObject(running->process, 5000);
    }
    CloseHandle(running->process);
    running->process = nullptr;
}
